/*
 * Reduces the declared channel configurations to one layout.
 */
#include "plug_identity.h"

#include <sstream>

namespace iplug {

ChannelLayout parseChannelIOs(const std::string& channelIOs) {
  ChannelLayout layout;
  std::istringstream pairs(channelIOs);
  std::string pair;
  while (pairs >> pair) {
    const auto dash = pair.find('-');
    if (dash == std::string::npos) continue;
    const int32_t inputs = std::stoi(pair.substr(0, dash));
    const int32_t outputs = std::stoi(pair.substr(dash + 1));
    // Inputs and outputs are maximised separately, so "1-2 2-1" gives 2 inputs and 2 outputs, a
    // combination neither pair names.
    if (inputs > layout.inputs) layout.inputs = inputs;
    if (outputs > layout.outputs) layout.outputs = outputs;
    if (inputs == 1) layout.acceptsMono = true;
  }
  return layout;
}

}  // namespace iplug
