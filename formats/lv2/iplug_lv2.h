// The LV2 side of the framework: the plug-in as a mono effect with one control
// input port per parameter. It owns the product instance, keeps the host's
// port connections and turns the host's calls into IPlugBase operations:
// control values become parameter values as host positions do, the product
// reads and writes the audio ports' samples as they are, in pieces, the MIDI
// input's events reach the
// product at their frames, and the latency goes to its output port. Every
// entry holds the instance lock for its whole run.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "iplug_base.h"

namespace iplug {

// Port numbers: the parameters first, each at its parameter index, then the
// audio input, the audio output, the latency report, the MIDI input and the
// product's meters.
struct Lv2PortLayout {
  uint32_t controls = 0;
  uint32_t meters = 0;
  constexpr uint32_t audioInput() const { return controls; }
  constexpr uint32_t audioOutput() const { return controls + 1; }
  constexpr uint32_t latency() const { return controls + 2; }
  constexpr uint32_t midiInput() const { return controls + 3; }
  constexpr uint32_t meter(uint32_t index) const { return controls + 4 + index; }
  constexpr uint32_t count() const { return controls + 4 + meters; }
};

// The ports of a plug-in with `plug`'s parameters.
inline Lv2PortLayout lv2Ports(const IPlugBase& plug) {
  return {static_cast<uint32_t>(plug.paramCount()), static_cast<uint32_t>(plug.meterCount())};
}

class IPlugLV2 final {
 public:
  // Audio is processed in pieces of at most this many frames.
  static constexpr uint32_t kPieceFrames = 1024;

  // Setup only: allocates the scratch buffers. `midiEventType` is the host's
  // URID of a MIDI event (midi:MidiEvent); 0 when it gave no map, and then no
  // event of the MIDI input reaches the product.
  IPlugLV2(std::unique_ptr<IPlugBase> plug, uint32_t midiEventType);
  ~IPlugLV2();
  IPlugLV2(const IPlugLV2&) = delete;
  IPlugLV2& operator=(const IPlugLV2&) = delete;

  Lv2PortLayout ports() const { return lv2Ports(*plug_); }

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
  // The MIDI events of the run from `next` on that act within the piece of
  // `frames` samples at `offset` (all that are left, for the run's last piece).
  const void* passMidiEvents(const void* next, uint32_t offset, uint32_t frames, bool last);

  std::unique_ptr<IPlugBase> plug_;
  std::vector<const float*> controlPorts_;
  const float* audioInput_ = nullptr;
  float* audioOutput_ = nullptr;
  float* latencyOutput_ = nullptr;
  const void* midiInput_ = nullptr;  // an LV2_Atom_Sequence
  uint32_t midiEventType_ = 0;
  std::vector<float*> meterOutputs_;
  // The product sees two channels of each, as declared; the first are the
  // audio ports, the second input stays silent and the second output goes
  // nowhere.
  std::vector<float> silentInput_;
  std::vector<float> droppedOutput_;
  bool processedSinceStart_ = false;
};

}  // namespace iplug
