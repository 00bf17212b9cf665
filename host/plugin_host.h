// A small VST 2.4 host: loads a plug-in binary, answers the requests plug-ins
// commonly make of their host, and wraps the dispatcher in plain calls.
// Used by the tests to drive plug-ins exactly as a host would, and by the
// `tonequiver` command to run them over audio files.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plugin_module.h"
#include "vst2/abi.h"

namespace vsthost {

// What our host says about itself when a plug-in asks.
struct HostIdentity {
  std::string vendor = "Tonequiver";
  std::string product = "Tonequiver Host";
  int32_t vendorVersion = 1000;
};

// Whether the host keeps a log of what the plug-in asks of it. The log grows
// with every request, so only tests that inspect it keep one.
enum class HostLogging { off, keep };

// What the plug-in asked of the host, for tests and diagnostics.
struct HostLog {
  std::vector<int32_t> requests;                     // every host-callback opcode, in order
  std::vector<std::pair<int32_t, float>> automated;  // audioMasterAutomate (index, value)
  // Raw bytes of each event record sent back: a MIDI event's fixed 32-byte
  // record, any other event's byteSize + 8 bytes (header and data).
  std::vector<std::vector<uint8_t>> events;
};

// A MIDI message for the next block, at sample `deltaFrames` of it.
struct MidiMessage {
  int32_t deltaFrames = 0;
  uint8_t bytes[3] = {0, 0, 0};
};

class Plugin {
 public:
  // Loads the module at `path` and calls its entry point (VSTPluginMain, else
  // main). Returns null and sets `error` when the module does not load, has no
  // entry point, returns no effect or a record without the effect magic.
  static std::unique_ptr<Plugin> load(const std::string& path, std::string& error,
                                      HostIdentity identity = {},
                                      HostLogging logging = HostLogging::off);
  ~Plugin();  // suspends if running, sends effClose, unloads the module
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  vst2::Effect* effect() const { return effect_; }
  intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                    float opt = 0.0f);

  // Lifecycle, in the order a host uses it.
  void open();
  void setSampleRate(double rate);
  void setBlockSize(int32_t frames);
  void resume();
  void suspend();
  double sampleRate() const { return sampleRate_; }
  int32_t blockSize() const { return blockSize_; }

  // Identity.
  int32_t numParams() const;
  int32_t numPrograms() const;
  int32_t numInputs() const;
  int32_t numOutputs() const;
  int32_t flags() const;
  int32_t uniqueId() const;
  int32_t version() const;
  int32_t initialDelay() const;
  bool canReplacing() const;
  bool canDoubleReplacing() const;
  std::string effectName();
  std::string vendorString();
  std::string productString();
  intptr_t canDo(const std::string& capability);

  // Parameters.
  std::string paramName(int32_t index);
  std::string paramLabel(int32_t index);
  std::string paramDisplay(int32_t index);
  float parameter(int32_t index);
  void setParameter(int32_t index, float position);

  // Programs and stored state.
  int32_t program();
  void setProgram(int32_t program);
  std::string programName();
  void setProgramName(const std::string& name);
  std::vector<uint8_t> chunk(bool programOnly);
  intptr_t setChunk(const std::vector<uint8_t>& data, bool programOnly);

  // Audio. Pointers are per channel, numInputs() and numOutputs() of them.
  // Each answers false, and calls nothing, when the plug-in's record has no
  // such callback; otherwise the host's sample position advances by `frames`.
  bool processReplacing(float** inputs, float** outputs, int32_t frames);
  bool processAccumulating(float** inputs, float** outputs, int32_t frames);
  bool processDouble(double** inputs, double** outputs, int32_t frames);
  // Sends the messages as one list of MIDI events (effProcessEvents), as a
  // host does before the block they belong to; returns the plug-in's answer.
  intptr_t sendMidi(const std::vector<MidiMessage>& messages);

  // A copy of what the plug-in has asked of the host so far; empty unless
  // the plug-in was loaded with HostLogging::keep.
  HostLog log() const;

  // Host-callback entry; public so the loader can install it.
  static intptr_t VST2_CALL hostCallback(vst2::Effect* effect, int32_t opcode, int32_t index,
                                         intptr_t value, void* ptr, float opt);

 private:
  Plugin(std::unique_ptr<PluginModule> module, HostIdentity identity, HostLogging logging);
  intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  std::string readText(int32_t opcode, int32_t index);

  std::unique_ptr<PluginModule> module_;
  HostIdentity identity_;
  bool keepLog_;
  vst2::Effect* effect_ = nullptr;
  double sampleRate_ = 44100.0;
  int32_t blockSize_ = 512;
  bool opened_ = false;
  bool running_ = false;
  std::atomic<int64_t> samplePosition_ = 0;  // advanced by every processing call
  vst2::VstTimeInfo timeInfo_{};
  // The last list sent: its records and the list with its pointers.
  std::vector<vst2::VstMidiEvent> midiRecords_;
  std::vector<vst2::VstEvent*> midiList_;
  mutable std::mutex logMutex_;
  HostLog log_;
};

}  // namespace vsthost
