// The LV2 side of the framework: the plug-in as a mono effect with one control
// input port per parameter. It keeps the host's port connections and turns
// the host's calls into IPlugBase operations: control values become parameter
// values as host positions do, audio runs through 64-bit scratch buffers in
// pieces, and the latency goes to its output port. Every entry holds the
// instance lock for its whole run.
#pragma once

#include <cstdint>
#include <vector>

#include "iplug_base.h"

namespace iplug {

struct PlugHost;  // what the LV2 entry point received from the host; opaque here

// Port numbers: the parameters first, each at its parameter index, then the
// audio input, the audio output, the latency report and the product's meters.
struct Lv2PortLayout {
  uint32_t controls = 0;
  uint32_t meters = 0;
  constexpr uint32_t audioInput() const { return controls; }
  constexpr uint32_t audioOutput() const { return controls + 1; }
  constexpr uint32_t latency() const { return controls + 2; }
  constexpr uint32_t meter(uint32_t index) const { return controls + 3 + index; }
  constexpr uint32_t count() const { return controls + 3 + meters; }
};

class IPlugLV2 : public IPlugBase {
 public:
  // Audio is processed in pieces of at most this many frames.
  static constexpr uint32_t kPieceFrames = 1024;

  // Setup only: allocates the scratch buffers and takes the host's rate.
  IPlugLV2(const PlugHost* host, const PlugIdentity& identity);
  ~IPlugLV2() override;

  Lv2PortLayout ports() const {
    return {static_cast<uint32_t>(paramCount()), static_cast<uint32_t>(meterCount())};
  }

  // Setup only, once after construction: the product set up for the host's
  // rate and its parameter cache filled from the defaults.
  void start();
  // Audio thread or host thread, never during run: stores the pointer.
  void connectPort(uint32_t port, void* data);
  // Host thread. Processing starts (again): whatever was processed before a
  // deactivation is forgotten, as the format requires.
  void activate();
  void deactivate();
  // Audio thread: reads the control ports, processes `frames` samples and
  // writes the latency port.
  void run(uint32_t frames);

 private:
  void readControlPorts();

  std::vector<const float*> controlPorts_;
  const float* audioInput_ = nullptr;
  float* audioOutput_ = nullptr;
  float* latencyOutput_ = nullptr;
  std::vector<float*> meterOutputs_;
  // Two of each, as processDoubleBlock sees the declared channels; the second
  // input stays silent and the second output goes nowhere.
  std::vector<double> inputScratch_[2];
  std::vector<double> outputScratch_[2];
  bool processedSinceStart_ = false;
};

}  // namespace iplug
