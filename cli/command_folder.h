// Where the command's own files lie: found from the running executable as the
// kernel names it, so that neither the environment nor the command line can
// point the command at another plug-in or module than the one installed with
// it, and an installed tree still works after it was moved.
#pragma once

#include <string>

namespace tonequiver::cli {

// The folder of the running executable; empty when the kernel does not say.
std::string commandFolder();

// `file` in the install folder `configured`, which is relative to the
// command's `folder` unless it is absolute; empty when neither is known.
std::string installedFile(const std::string& folder, const std::string& configured,
                          const std::string& file);

}  // namespace tonequiver::cli
