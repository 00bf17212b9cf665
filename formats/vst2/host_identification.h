// Which host the plug-in runs in, recognised from the host's product text.
// Kept for diagnostics only: nothing in the plug-in's behaviour depends on it.
#pragma once

#include <string>
#include <string_view>

namespace iplug {

// The first known host name contained in the lower-cased product text, or an
// empty view when none matches.
std::string_view recogniseHost(const std::string& productText);

}  // namespace iplug
