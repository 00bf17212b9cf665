// The three processing callbacks. processDoubleBlock always sees one pointer
// per declared channel: the host's buffer for a connected channel, a scratch
// buffer for the others. A null pointer in the host's channel array counts as
// an unconnected channel: its input is silence, its output goes nowhere.
// 32-bit host samples pass through 64-bit scratch buffers; a block longer than
// the scratch buffers is processed in pieces. Inputs the product does not read
// get a scratch buffer as it is, neither converted nor cleared.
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

}  // namespace

// Setup only: allocates. Scratch content is zero after a change of size.
void IPlugVST::resizeScratch(int32_t frames) {
  State& s = *state_;
  const auto size = static_cast<std::size_t>(std::clamp(frames, 1, kMaxScratchFrames));
  if (size == s.scratchFrames) return;
  auto inputs = s.inputScratch;
  auto outputs = s.outputScratch;
  for (auto& buffer : inputs) buffer.assign(size, 0.0);
  for (auto& buffer : outputs) buffer.assign(size, 0.0);
  // Allocation succeeded for every channel: switch over.
  s.inputScratch.swap(inputs);
  s.outputScratch.swap(outputs);
  s.scratchFrames = size;
}

void IPlugVST::clearScratch() {
  for (auto& buffer : state_->inputScratch) std::fill(buffer.begin(), buffer.end(), 0.0);
  for (auto& buffer : state_->outputScratch) std::fill(buffer.begin(), buffer.end(), 0.0);
}

// Audio thread: takes the instance lock for the whole block.
void IPlugVST::processFloat(float** inputs, float** outputs, int32_t frames, bool accumulate) {
  std::lock_guard lock(plug_->instanceLock());
  State& s = *state_;
  const std::size_t total = frames > 0 ? static_cast<std::size_t>(frames) : 0;
  if (!hasChannelArrays(s.connectedInputs, inputs, s.connectedOutputs, outputs)) return;

  const std::size_t inputsRead = readInputs(plug_->identity(), s.inputScratch.size());
  std::size_t done = 0;
  do {
    const std::size_t piece = std::min(total - done, s.scratchFrames);
    for (std::size_t c = 0; c < s.inputScratch.size(); ++c) {
      double* scratch = s.inputScratch[c].data();
      const float* host = hostChannel(inputs, c, s.connectedInputs);
      s.inputPointers[c] = scratch;
      if (c >= inputsRead) continue;
      if (host != nullptr) {
        for (std::size_t i = 0; i < piece; ++i) scratch[i] = static_cast<double>(host[done + i]);
      } else {
        // Silence, not the samples an earlier block left here.
        std::fill(scratch, scratch + piece, 0.0);
      }
    }
    for (std::size_t c = 0; c < s.outputScratch.size(); ++c) {
      s.outputPointers[c] = s.outputScratch[c].data();
    }

    plug_->processDoubleBlock(s.inputPointers.data(), s.outputPointers.data(),
                              static_cast<int32_t>(piece));

    for (std::size_t c = 0; c < s.outputScratch.size(); ++c) {
      float* host = hostChannel(outputs, c, s.connectedOutputs);
      if (host == nullptr) continue;
      host += done;
      const double* scratch = s.outputScratch[c].data();
      if (accumulate) {
        for (std::size_t i = 0; i < piece; ++i) host[i] += static_cast<float>(scratch[i]);
      } else {
        for (std::size_t i = 0; i < piece; ++i) host[i] = static_cast<float>(scratch[i]);
      }
    }
    done += piece;
  } while (done < total);
}

// Audio thread: takes the instance lock for the whole block.
void IPlugVST::processDouble(double** inputs, double** outputs, int32_t frames) {
  std::lock_guard lock(plug_->instanceLock());
  State& s = *state_;
  const std::size_t total = frames > 0 ? static_cast<std::size_t>(frames) : 0;
  if (!hasChannelArrays(s.connectedInputs, inputs, s.connectedOutputs, outputs)) return;

  // Host buffers hold the whole block; only scratch buffers limit the piece.
  bool allFromHost = true;
  for (std::size_t c = 0; c < s.inputScratch.size(); ++c) {
    allFromHost = allFromHost && hostChannel(inputs, c, s.connectedInputs) != nullptr;
  }
  for (std::size_t c = 0; c < s.outputScratch.size(); ++c) {
    allFromHost = allFromHost && hostChannel(outputs, c, s.connectedOutputs) != nullptr;
  }
  const std::size_t pieceLimit = allFromHost ? std::max<std::size_t>(total, 1) : s.scratchFrames;

  const std::size_t inputsRead = readInputs(plug_->identity(), s.inputScratch.size());
  std::size_t done = 0;
  do {
    const std::size_t piece = std::min(total - done, pieceLimit);
    for (std::size_t c = 0; c < s.inputScratch.size(); ++c) {
      double* host = hostChannel(inputs, c, s.connectedInputs);
      double* scratch = s.inputScratch[c].data();
      // Silence, not the samples an earlier block left here.
      if (host == nullptr && c < inputsRead) std::fill(scratch, scratch + piece, 0.0);
      s.inputPointers[c] = host != nullptr ? host + done : scratch;
    }
    for (std::size_t c = 0; c < s.outputScratch.size(); ++c) {
      double* host = hostChannel(outputs, c, s.connectedOutputs);
      s.outputPointers[c] = host != nullptr ? host + done : s.outputScratch[c].data();
    }
    plug_->processDoubleBlock(s.inputPointers.data(), s.outputPointers.data(),
                              static_cast<int32_t>(piece));
    done += piece;
  } while (done < total);
}

}  // namespace iplug
