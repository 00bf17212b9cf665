// The built LV2 module loaded into the test process, driven as an LV2 host
// drives it: instantiate at a rate, connect every port, activate, run blocks.
#pragma once

#include <lv2/core/lv2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "iplug_lv2.h"
#include "lv2_module.h"
#include "played_notes.h"

namespace lv2test {

class Lv2Plugin {
 public:
  // Null when the module, its descriptor or the instance is missing; `error` says which.
  static std::unique_ptr<Lv2Plugin> load(double rate, std::string& error);
  ~Lv2Plugin();  // deactivates when active, cleans up, unloads the module
  Lv2Plugin(const Lv2Plugin&) = delete;
  Lv2Plugin& operator=(const Lv2Plugin&) = delete;

  iplug::Lv2PortLayout ports() const { return ports_; }
  // The value the host keeps for a control input port; read at the next run.
  void setControl(uint32_t port, float value) { controls_[port] = value; }
  float latencyPort() const { return latency_; }

  void activate();
  void deactivate();
  // Runs `input` in blocks of `block` frames through the connected buffers,
  // each block's MIDI input holding the events that fall in it.
  std::vector<float> process(const std::vector<float>& input, uint32_t block,
                             const std::vector<testutil::TimedMidi>& events = {});
  // Connects both audio ports to `samples` and runs it in place, in one block.
  void processInPlace(std::vector<float>& samples);
  // Connects the audio ports to the given buffers and runs `frames` once.
  void run(const float* input, float* output, uint32_t frames);
  // The MIDI input of the next run: these events, their frames counted from
  // `start`; without a call the input is an empty sequence.
  void setMidi(const testutil::TimedMidi* events, std::size_t count, int64_t start);

 private:
  Lv2Plugin() = default;

  Lv2Module module_;  // unloaded after the instance is cleaned up
  const LV2_Descriptor* descriptor_ = nullptr;
  LV2_Handle instance_ = nullptr;
  iplug::Lv2PortLayout ports_;
  std::vector<float> controls_;
  std::vector<uint64_t> midi_;  // an atom sequence, 8-byte aligned as the format asks
  float latency_ = -1.0f;
  bool active_ = false;
};

// The control values a fresh instance starts with: the ports' defaults.
std::vector<float> defaultControls();

}  // namespace lv2test
