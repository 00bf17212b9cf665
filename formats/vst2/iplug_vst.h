// The VST 2.4 side of the framework: owns the effect record a host sees and
// the product instance behind it, and turns the host's requests, processing
// calls and parameter accesses into IPlugBase operations. Every entry holds
// the instance lock for its whole run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "iplug_base.h"
#include "vst2/abi.h"

namespace iplug {

class PlugEditor;

class IPlugVST final : private LatencyListener {
 public:
  // Setup only: allocates the effect record and the channel scratch buffers.
  // `host` may be null: the plug-in then makes no host calls.
  IPlugVST(vst2::HostCallback host, std::unique_ptr<IPlugBase> plug);
  ~IPlugVST();
  IPlugVST(const IPlugVST&) = delete;
  IPlugVST& operator=(const IPlugVST&) = delete;

  vst2::Effect* effect();
  IPlugBase& plug() { return *plug_; }

  // Any host thread. Handles every request but closing, which the caller does
  // by destroying the object.
  intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  // Audio thread: the host's 32-bit buffers, replaced or added into.
  void processFloat(float** inputs, float** outputs, int32_t frames, bool accumulate);
  // Audio thread: the host's 64-bit buffers.
  void processDouble(double** inputs, double** outputs, int32_t frames);
  // Any host thread.
  void setParameterFromHost(int32_t index, float position);
  float parameterForHost(int32_t index);

  // Setup only: gives the plug-in its own editor, which hosts then open.
  void attachEditor(std::unique_ptr<PlugEditor> editor);
  // Editor thread: an edit of the user's, sent through the host so that
  // automation records it: begin, one or more positions, end.
  void beginParameterEdit(int32_t index);
  void editParameter(int32_t index, float position);
  void endParameterEdit(int32_t index);

 private:
  struct State;

  void latencyChanged(int32_t samples) override;

  void identifyHost();
  intptr_t editorRequest(int32_t opcode, void* ptr);
  intptr_t callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  intptr_t paramText(int32_t opcode, int32_t index, void* ptr);
  intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt);
  intptr_t setProgramName(const char* name);
  intptr_t programNameIndexed(int32_t index, void* ptr);
  intptr_t getChunk(void* ptr);
  intptr_t setChunk(intptr_t size, const void* ptr);
  intptr_t processEvents(const void* ptr);
  intptr_t pinProperties(int32_t pin, void* ptr, bool input);
  intptr_t setSpeakerArrangement(intptr_t inputArrangement, void* outputArrangement);
  intptr_t getSpeakerArrangement(intptr_t inputArrangement, void* outputArrangement);
  void resizeScratch(int32_t frames);
  void clearScratch();
  // Audio thread: the block in the host's precision, in pieces no longer than
  // the scratch buffers when the product needs any of them.
  template <typename Sample>
  void processChannels(Sample** inputs, Sample** outputs, int32_t frames, bool accumulate);

  std::unique_ptr<IPlugBase> plug_;
  std::unique_ptr<State> state_;
};

}  // namespace iplug
