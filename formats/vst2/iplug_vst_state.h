// What IPlugVST keeps beside the product instance: the effect record, the host
// connection, the channel scratch buffers and the storage for answers that the
// host reads through pointers after a request returns. Private to IPlugVST.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "iplug_vst.h"
#include "plug_editor.h"
#include "vst2/abi.h"

namespace iplug {

// Events sent back to the host go out in lists of at most this many, so that
// echoing needs no allocation on the audio thread.
constexpr int32_t kEventBatch = 64;

// Scratch buffers never exceed this many frames; longer blocks are processed
// in pieces.
constexpr int32_t kMaxScratchFrames = 1 << 16;

// Laid out like vst2::VstEvents, whose array is declared short but holds numEvents.
struct EventList {
  int32_t numEvents = 0;
  intptr_t reserved = 0;
  vst2::VstEvent* events[kEventBatch] = {};
};

// One precision's scratch buffers, one per declared channel, and the channel
// pointers handed to the product.
template <typename Sample>
struct ChannelScratch {
  std::vector<std::vector<Sample>> inputs;
  std::vector<std::vector<Sample>> outputs;
  std::vector<Sample*> inputPointers;
  std::vector<Sample*> outputPointers;
};

// Setup only: one buffer (sized by resizeScratch) and one pointer per declared
// channel.
template <typename Sample>
void sizeChannelScratch(ChannelScratch<Sample>& scratch, const ChannelLayout& channels) {
  scratch.inputs.resize(static_cast<std::size_t>(channels.inputs));
  scratch.outputs.resize(static_cast<std::size_t>(channels.outputs));
  scratch.inputPointers.resize(scratch.inputs.size());
  scratch.outputPointers.resize(scratch.outputs.size());
}

struct IPlugVST::State {
  vst2::Effect effect{};
  vst2::HostCallback host = nullptr;

  // Channels the host connected: the first connectedInputs inputs and the
  // first connectedOutputs outputs. The others read and write scratch of the
  // precision the host processes at, and so do the outputs a host adds into.
  int32_t connectedInputs = 0;
  int32_t connectedOutputs = 0;
  std::size_t scratchFrames = 0;
  ChannelScratch<float> singleScratch;
  ChannelScratch<double> doubleScratch;

  template <typename Sample>
  ChannelScratch<Sample>& scratch() {
    if constexpr (std::is_same_v<Sample, float>) {
      return singleScratch;
    } else {
      return doubleScratch;
    }
  }

  // The state handed to hosts by effGetChunk, which they read after the
  // request returns, perhaps while another thread asks again. Sized once at
  // construction and never reallocated, so every answer stays valid.
  std::vector<uint8_t> chunk;
  vst2::VstSpeakerArrangement inputArrangement{};
  vst2::VstSpeakerArrangement outputArrangement{};

  vst2::VstMidiEvent echoedMidi[kEventBatch] = {};
  EventList echoList;

  // The plug-in's own editor, when the product gave it one, and the
  // rectangle hosts read after effEditGetRect returns.
  std::unique_ptr<PlugEditor> editor;
  vst2::ERect editorRect{};

  bool hostIdentified = false;
  std::string hostProduct;
  intptr_t hostVersion = 0;
  std::string_view hostName;
};

}  // namespace iplug
