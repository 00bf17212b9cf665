// Where --preset finds its program file. A path that names a file is taken as
// given. A bare name (no folder in it), with or without ".fxp", is looked up
// among the shipped presets: beside the command in a build tree, then where
// `cmake --install` put them, found from the command's own folder. A name
// never leads out of those folders, whatever links lie in them.
#pragma once

#include <string>

namespace tonequiver::cli {

// The file to read for `--preset requested`; throws UsageError naming the
// folders looked in and the presets they hold when a name matches none.
std::string locatePreset(const std::string& requested);

}  // namespace tonequiver::cli
