// Where the command's own files lie: found from the running executable as the
// kernel names it, so that neither the environment nor the command line can
// point the command at another plug-in or module than the one installed with
// it, and an installed tree still works after it was moved.
#pragma once

#include <string>
#include <vector>

namespace tonequiver::cli {

// Where one of the command's files may lie, in the order to try: beside the
// command (a build tree), then in the install folder `configured`, which is
// relative to the command's folder unless it is absolute. Empty when the
// kernel does not name the command and `configured` is relative.
std::vector<std::string> commandFileLocations(const std::string& configured,
                                              const std::string& file);

}  // namespace tonequiver::cli
