// The three processing callbacks. The product always sees one pointer per
// declared channel: the host's buffer for a connected channel, a scratch
// buffer of the host's precision for the others. A null pointer in the host's
// channel array counts as an unconnected channel: its input is silence, its
// output goes nowhere. The product reads and writes the host's samples in the
// precision the host processes at, 32 or 64 bits, without a copy; a host that
// adds into its outputs gets them through scratch buffers, and a block longer
// than the scratch buffers that needs any of them is processed in pieces.
// Inputs the product does not read get a scratch buffer as it is, neither
// filled nor cleared.
#include <algorithm>

#include "iplug_vst_state.h"

namespace iplug {

namespace {

// Without the host's channel arrays for its connected channels there is no
// block to process.
bool hasChannelArrays(int32_t connectedInputs, const void* inputs, int32_t connectedOutputs,
                      const void* outputs) {
  return (connectedInputs == 0 || inputs != nullptr) &&
         (connectedOutputs == 0 || outputs != nullptr);
}

// The host's buffer for channel c, or null when that channel is not connected
// or the host gave no buffer for it.
template <typename Sample>
Sample* hostChannel(Sample** channels, std::size_t c, int32_t connected) {
  return static_cast<int32_t>(c) < connected ? channels[c] : nullptr;
}

// The number of the first `declared` inputs the product reads.
std::size_t readInputs(const PlugIdentity& identity, std::size_t declared) {
  return std::min(static_cast<std::size_t>(std::max(identity.inputsRead, 0)), declared);
}

void processProductBlock(IPlugBase& plug, double** inputs, double** outputs, int32_t frames) {
  plug.processDoubleBlock(inputs, outputs, frames);
}

void processProductBlock(IPlugBase& plug, float** inputs, float** outputs, int32_t frames) {
  plug.processFloatBlock(inputs, outputs, frames);
}

template <typename Sample>
void resizeChannelScratch(ChannelScratch<Sample>& scratch, std::size_t size) {
  auto inputs = scratch.inputs;
  auto outputs = scratch.outputs;
  for (auto& buffer : inputs) buffer.assign(size, Sample{0});
  for (auto& buffer : outputs) buffer.assign(size, Sample{0});
  // Allocation succeeded for every channel: switch over.
  scratch.inputs.swap(inputs);
  scratch.outputs.swap(outputs);
}

template <typename Sample>
void clearChannelScratch(ChannelScratch<Sample>& scratch) {
  for (auto& buffer : scratch.inputs) std::fill(buffer.begin(), buffer.end(), Sample{0});
  for (auto& buffer : scratch.outputs) std::fill(buffer.begin(), buffer.end(), Sample{0});
}

}  // namespace

// Setup only: allocates. Scratch content is zero after a change of size.
void IPlugVST::resizeScratch(int32_t frames) {
  State& s = *state_;
  const auto size = static_cast<std::size_t>(std::clamp(frames, 1, kMaxScratchFrames));
  if (size == s.scratchFrames) return;
  ChannelScratch<float> singles = s.singleScratch;
  resizeChannelScratch(singles, size);
  resizeChannelScratch(s.doubleScratch, size);
  s.singleScratch = std::move(singles);
  s.scratchFrames = size;
}

void IPlugVST::clearScratch() {
  clearChannelScratch(state_->singleScratch);
  clearChannelScratch(state_->doubleScratch);
}

// Audio thread: takes the instance lock for the whole block.
template <typename Sample>
void IPlugVST::processChannels(Sample** inputs, Sample** outputs, int32_t frames, bool accumulate) {
  std::lock_guard lock(plug_->instanceLock());
  State& s = *state_;
  ChannelScratch<Sample>& scratch = s.scratch<Sample>();
  const std::size_t total = frames > 0 ? static_cast<std::size_t>(frames) : 0;
  if (!hasChannelArrays(s.connectedInputs, inputs, s.connectedOutputs, outputs)) return;

  // Host buffers hold the whole block; only scratch buffers limit the piece.
  bool allFromHost = !accumulate;
  for (std::size_t c = 0; c < scratch.inputs.size(); ++c) {
    allFromHost = allFromHost && hostChannel(inputs, c, s.connectedInputs) != nullptr;
  }
  for (std::size_t c = 0; c < scratch.outputs.size(); ++c) {
    allFromHost = allFromHost && hostChannel(outputs, c, s.connectedOutputs) != nullptr;
  }
  const std::size_t pieceLimit = allFromHost ? std::max<std::size_t>(total, 1) : s.scratchFrames;

  const std::size_t inputsRead = readInputs(plug_->identity(), scratch.inputs.size());
  std::size_t done = 0;
  do {
    const std::size_t piece = std::min(total - done, pieceLimit);
    for (std::size_t c = 0; c < scratch.inputs.size(); ++c) {
      Sample* host = hostChannel(inputs, c, s.connectedInputs);
      Sample* own = scratch.inputs[c].data();
      // Silence, not the samples an earlier block left here.
      if (host == nullptr && c < inputsRead) std::fill(own, own + piece, Sample{0});
      scratch.inputPointers[c] = host != nullptr ? host + done : own;
    }
    for (std::size_t c = 0; c < scratch.outputs.size(); ++c) {
      Sample* host = hostChannel(outputs, c, s.connectedOutputs);
      scratch.outputPointers[c] =
          host != nullptr && !accumulate ? host + done : scratch.outputs[c].data();
    }
    processProductBlock(*plug_, scratch.inputPointers.data(), scratch.outputPointers.data(),
                        static_cast<int32_t>(piece));
    if (accumulate) {
      for (std::size_t c = 0; c < scratch.outputs.size(); ++c) {
        Sample* host = hostChannel(outputs, c, s.connectedOutputs);
        if (host == nullptr) continue;
        host += done;
        const Sample* own = scratch.outputs[c].data();
        for (std::size_t i = 0; i < piece; ++i) host[i] += own[i];
      }
    }
    done += piece;
  } while (done < total);
}

void IPlugVST::processFloat(float** inputs, float** outputs, int32_t frames, bool accumulate) {
  processChannels(inputs, outputs, frames, accumulate);
}

void IPlugVST::processDouble(double** inputs, double** outputs, int32_t frames) {
  processChannels(inputs, outputs, frames, false);
}

}  // namespace iplug
