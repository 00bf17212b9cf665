// What a plug-in tells the framework about itself at construction.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace iplug {

struct PlugIdentity {
  int32_t paramCount = 0;
  std::string channelIOs;  // "in-out" pairs separated by spaces, e.g. "1-1 2-2"
  // How many of the declared inputs, from the first, the product reads: a
  // format need not fill the others with the host's samples or silence.
  int32_t inputsRead = std::numeric_limits<int32_t>::max();
  int32_t programCount = 1;
  std::string effectName;
  std::string productName;
  std::string vendor;
  int32_t version = 0;  // major in the upper 16 bits, then minor and patch bytes
  int32_t uniqueId = 0;
  int32_t manufacturerId = 0;
  int32_t latency = 0;
  bool programChunks = false;
  bool isInstrument = false;
  bool receivesMidi = false;  // takes MIDI messages (handleMidiMessage)
};

// The channel counts a plug-in declares: the largest of its configurations,
// and whether one of them takes a single input.
struct ChannelLayout {
  int32_t inputs = 0;
  int32_t outputs = 0;
  bool acceptsMono = false;
};

ChannelLayout parseChannelIOs(const std::string& channelIOs);

// major.minor.patch as the decimal number hosts show: major*10000 + minor*100 + patch.
constexpr int32_t decimalVersion(int32_t version) {
  return ((version >> 16) & 0xffff) * 10000 + ((version >> 8) & 0xff) * 100 + (version & 0xff);
}

}  // namespace iplug
