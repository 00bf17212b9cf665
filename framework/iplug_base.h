// The format-neutral part of a plug-in: identity, parameters, programs, sample
// rate and block size, latency, channel connections, the instance lock and the
// hooks a product class overrides. A plug-in format (IPlugVST, IPlugLV2) holds
// one instance and translates its host's requests into these operations; a
// tool that runs the product in-process calls them directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "parameter.h"
#include "plug_host.h"
#include "plug_identity.h"

namespace iplug {

// Told when the declared latency changes: the format that reports it to the host.
class LatencyListener {
 public:
  // Any thread, instance lock held.
  virtual void latencyChanged(int32_t samples) = 0;

 protected:
  ~LatencyListener() = default;
};

struct Program {
  std::string name;
  std::vector<double> values;
  bool filled = false;
};

class IPlugBase {
 public:
  static constexpr double kInitialSampleRate = 44100.0;
  static constexpr int32_t kInitialBlockSize = 1024;

  // Setup only: allocates the parameter objects and the empty program slots.
  // The sample rate is the host's when it gave one, else kInitialSampleRate.
  IPlugBase(const PlugIdentity& identity, const PlugHost& host);
  IPlugBase(const IPlugBase&) = delete;
  IPlugBase& operator=(const IPlugBase&) = delete;

  // Hooks for the product class, in this order.
  virtual ~IPlugBase();
  // Host thread, after a sample-rate or block-size change and on suspend.
  virtual void handleReset() {}
  // Any host thread, after a parameter's value changed.
  virtual void handleParamChange(int32_t /*index*/) {}
  // Audio thread, instance lock held: one channel pointer per declared input
  // and output, each holding `frameCount` samples. Formats hand the host's
  // buffers as they are, and a host may give one buffer as an input and an
  // output: a product reads a frame's inputs before it writes that frame's
  // outputs, and not after.
  virtual void processDoubleBlock(double** inputs, double** outputs, int32_t frameCount) = 0;
  // The same for a host that processes in single precision, with its own
  // buffers: a product gives the samples processDoubleBlock would give for
  // the same input widened, rounded to single precision.
  virtual void processFloatBlock(float** inputs, float** outputs, int32_t frameCount) = 0;
  // Host thread: the host resumed (true) or suspended (false) processing.
  virtual void handleActivate(bool /*active*/) {}
  // Host thread, never during a block: forget everything processed so far, so
  // that what follows sounds as from a new instance; the parameters stay.
  // For formats that require it when processing starts again; setup only.
  virtual void handleRestart() {}
  // Values the product reports to hosts that show them (output ports of
  // formats that have them), read after every block, instance lock held.
  virtual int32_t meterCount() const { return 0; }
  virtual float meterValue(int32_t /*meter*/) const { return 0.0f; }
  // Audio thread (or the host's event thread), instance lock held, between
  // blocks: a MIDI message of `size` bytes that acts at sample `frame` of the
  // next block processed.
  virtual void handleMidiMessage(int32_t /*frame*/, const uint8_t* /*bytes*/, uint32_t /*size*/) {}

  const PlugIdentity& identity() const { return identity_; }
  const ChannelLayout& channels() const { return channels_; }

  int32_t paramCount() const { return static_cast<int32_t>(params_.size()); }
  // Null for an index outside the parameter range.
  Parameter* paramAt(int32_t index);
  const Parameter* paramAt(int32_t index) const;

  // Fills the first `count` empty program slots with `name` and the current values.
  void storeDefaultProgram(const char* name, int32_t count);
  int32_t programCount() const { return static_cast<int32_t>(programs_.size()); }
  int32_t currentProgram() const { return currentProgram_; }
  // Null for a number outside the program range.
  const Program* programAt(int32_t index) const;

  double hostSampleRate() const { return sampleRate_; }
  int32_t blockSize() const { return blockSize_; }

  // Any thread (the engine reports after every block): records the latency.
  void declareLatency(int32_t samples);
  int32_t latency() const { return latency_; }

  // Held around every block, host request and parameter access of this
  // instance; hooks may enter it again on the same thread.
  std::recursive_mutex& instanceLock() { return instanceLock_; }

  // What a plug-in format does for its host; each takes the instance lock.
  // Host thread: every parameter announced to the product, as when a host opens it.
  void open();
  // Host thread: the rate stored, then handleReset.
  void changeSampleRate(double rate);
  // Host thread: the block size stored, then handleReset.
  void changeBlockSize(int32_t frames);
  // Any host thread: the parameter set from a host position, then announced.
  // An index outside the parameter range changes nothing.
  void setParamPosition(int32_t index, double position);
  // Any host thread: the parameter's host position, 0 outside the range.
  float paramPosition(int32_t index);
  // Audio thread: one block processed under the instance lock.
  void process(double** inputs, double** outputs, int32_t frameCount);
  void process(float** inputs, float** outputs, int32_t frameCount);
  // Setup only: `listener` (null for none) hears every latency change.
  void setLatencyListener(LatencyListener* listener) { latencyListener_ = listener; }

  // Called by the plug-in format, instance lock held.
  void notifyAllParamsChanged();
  // Keeps the current values in the current program.
  void storeCurrentValues();
  // Stores the current values, then loads program `index` (values clamped to
  // their ranges) and announces every parameter. Other numbers change nothing.
  void selectProgram(int32_t index);
  // Stores the current values and names the current program when `name` is not empty.
  void renameCurrentProgram(const std::string& name);
  // State as a host stores it: "tffp", version 0x10000, then every value as
  // a 64-bit little-endian double. Its size is fixed for the instance.
  std::size_t stateChunkSize() const;
  // Writes that state into `out` (stateChunkSize() bytes), storing only the
  // bytes that differ from what `out` already holds: a host may still be
  // reading an earlier answer from it on another thread, and a state that has
  // not changed since is then not written under it at all.
  void updateStateChunk(uint8_t* out) const;
  // Loads that layout, with or without its 8-byte header, reading only
  // `size` bytes. True when every parameter had a value.
  bool loadStateChunk(const uint8_t* data, std::size_t size);

 private:
  PlugIdentity identity_;
  ChannelLayout channels_;
  std::vector<Parameter> params_;
  std::vector<Program> programs_;
  int32_t currentProgram_ = 0;
  double sampleRate_ = kInitialSampleRate;
  int32_t blockSize_ = kInitialBlockSize;
  int32_t latency_ = 0;
  LatencyListener* latencyListener_ = nullptr;
  std::recursive_mutex instanceLock_;
};

}  // namespace iplug
