/*
 * Matches the host's product text, ignoring case, against a fixed list of names.
 */
#include "host_identification.h"

#include <algorithm>
#include <cctype>

namespace iplug {

std::string_view recogniseHost(const std::string& productText) {
  // The first match in this order wins.
  static constexpr std::string_view kKnownHosts[] = {
      "cubase",   "reaper",   "nuendo",    "cakewalk", "samplitude", "fruity",
      "live",     "melodyne", "vstmanlib", "aulab",    "forte",      "chainer",
      "audition", "orion",    "sawstudio", "logic",    "digital"};
  std::string lowered = productText;
  // Going through unsigned char matters: std::tolower is undefined for negative values other than
  // EOF.
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (std::string_view host : kKnownHosts) {
    // The view refers to a string literal, so it outlives `lowered`.
    if (lowered.find(host) != std::string::npos) return host;
  }
  return {};
}

}  // namespace iplug
