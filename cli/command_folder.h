// Where the command's own files lie: found from the running executable as the
// kernel names it, so that neither the environment nor the command line can
// point the command at another plug-in, module or preset than the one
// installed with it, and an installed tree still works after it was moved.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tonequiver::cli {

// The command's own folder (a build tree keeps its files there) and the
// install folder `configured`, which is relative to the command's folder
// unless it is absolute. Either is missing when the kernel does not name the
// command and the other needs it.
struct CommandFolders {
  std::optional<std::filesystem::path> beside;
  std::optional<std::filesystem::path> installed;
};
CommandFolders commandFolders(const std::string& configured);

// Where one of the command's files may lie, in the order to try: beside the
// command, then in the install folder `configured`.
std::vector<std::string> commandFileLocations(const std::string& configured,
                                              const std::string& file);

}  // namespace tonequiver::cli
