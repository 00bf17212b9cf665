#include "command_folder.h"

#include <filesystem>
#include <system_error>

namespace tonequiver::cli {

std::string commandFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return self.parent_path().string();
}

std::string installedFile(const std::string& folder, const std::string& configured,
                          const std::string& file) {
  const std::filesystem::path place(configured);
  if (place.is_absolute()) return (place / file).string();
  if (folder.empty()) return {};
  return (std::filesystem::path(folder) / place / file).lexically_normal().string();
}

}  // namespace tonequiver::cli
