#include "command_folder.h"

#include <filesystem>
#include <system_error>

namespace tonequiver::cli {

std::vector<std::string> commandFileLocations(const std::string& configured,
                                              const std::string& file) {
  std::vector<std::string> places;
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path installed(configured);
  if (!error) places.push_back((self.parent_path() / file).string());
  if (installed.is_absolute()) {
    places.push_back((installed / file).string());
  } else if (!error) {
    places.push_back((self.parent_path() / installed / file).lexically_normal().string());
  }
  return places;
}

}  // namespace tonequiver::cli
