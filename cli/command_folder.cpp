/*
 * Turns the running executable's link into candidate paths for a file, without checking that one
 * exists. When the link cannot be read nothing is thrown; the places that depend on it are left
 * out.
 */
#include "command_folder.h"

#include <system_error>

namespace tonequiver::cli {

CommandFolders commandFolders(const std::string& configured) {
  namespace fs = std::filesystem;
  CommandFolders folders;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  const fs::path installed(configured);
  if (!error) folders.beside = self.parent_path();
  if (installed.is_absolute()) {
    folders.installed = installed;
  } else if (!error) {
    // Resolved as text: /opt/t/bin with ../lib gives /opt/t/lib.
    folders.installed = (self.parent_path() / installed).lexically_normal();
  }
  return folders;
}

std::vector<std::string> commandFileLocations(const std::string& configured,
                                              const std::string& file) {
  const CommandFolders folders = commandFolders(configured);
  std::vector<std::string> places;
  if (folders.beside) places.push_back((*folders.beside / file).string());
  if (folders.installed) places.push_back((*folders.installed / file).string());
  return places;
}

}  // namespace tonequiver::cli
