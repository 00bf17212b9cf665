// The per-sample driver: the stages in their fixed order, tied together by the
// circular-buffer indices.
//
// Index arithmetic: a sample is written at writeIndex = inWrite, then inWrite
// advances; the formant coefficients are read at delayedIndex = inWrite + 2 =
// writeIndex + 3 (mod N), those of the sample written N - 3 samples ago. The
// dry signal is read at inWrite = writeIndex + 1, the sample written N - 1
// samples ago: the reported latency, and the delay of the shifter's grains,
// so that "Mix" blends two aligned signals rather than making a comb filter.
//
// The block runs in stretches that end at an analysis hop, so that no sample
// asks whether its hop is due, and the formant switch and the recording of
// stages are fixed for the whole block, so that each sample carries only the
// work of its own setting.
#include "block_driver.h"

#include <algorithm>
#include <cmath>

#include "correction_share.h"
#include "denormal_guard.h"
#include "formant_correction.h"
#include "host_sample.h"
#include "recent_input.h"
#include "stages.h"
#include "vector_path.h"

namespace tonequiver {
TONEQUIVER_OPEN_LEVEL_NAMESPACE

namespace {

// The block's constants and channels, in the precision the host processes at.
template <typename HostSample>
struct Block {
  const HostSample* input;
  HostSample* output0;
  HostSample* output1;
  StageFrame* stages;
  uint32_t bufSize;  // of the circular buffers (a power of two)
  double wet;
  double dry;
};

// Audio thread: sample i, from the input through the increment of inWrite.
// Returns inSample; the whitened sample goes to whitenedBuf[writeIndex] (in
// host calls of one or two samples a few calls later, formant_pipeline.h).
template <bool kFormantCorrection, typename HostSample>
inline float takeInput(CorrectionEngine& e, const Block<HostSample>& block, uint32_t i,
                       uint32_t& writeIndex) {
  const float inSample =
      kFormantCorrection ? takenHostSample(e, block.input, i) : engineSample(block.input[i]);
  writeIndex = e.inWrite;
  e.inBuf[writeIndex] = inSample;
  trackRecentPeaks(e, inSample);
  e.whitenedBuf[writeIndex] =
      kFormantCorrection ? whitenFormants(e, block.input, i, inSample, writeIndex) : inSample;
  if (++e.inWrite >= block.bufSize) e.inWrite = 0;
  return inSample;
}

// Audio thread: sample i, from the pitch shifter through the outputs.
template <bool kFormantCorrection, bool kRecordStages, typename HostSample>
inline void produceOutput(CorrectionEngine& e, const Block<HostSample>& block, uint32_t i,
                          float inSample, uint32_t writeIndex) {
  const double share = advanceCorrectedShare(e);
  shiftPitch(e);

  // Overlapping grains of near-full-range floats can overflow the
  // single-precision overlap-add; such a slot is heard as silence.
  float shiftedSample = e.outBuf[e.outRead];
  if (!std::isfinite(shiftedSample)) shiftedSample = 0.0f;
  e.outBuf[e.outRead] = 0.0f;
  if (++e.outRead >= block.bufSize) e.outRead = 0;

  // Buffer sizes are powers of two: a mask in place of the remainder.
  const uint32_t delayedIndex = (e.inWrite + 2) & (block.bufSize - 1);
  float correctedSample = shiftedSample;
  if constexpr (kFormantCorrection) {
    // The next sample's synthesis passes run now even at the block's last
    // sample: a host that sends a sample per call would otherwise wait for
    // them at the start of every call.
    correctedSample = restoreFormants(e, shiftedSample, delayedIndex, true);
  } else {
    correctedSample = boundByRecentPeak(e, shiftedSample);
  }

  const float drySample = e.inBuf[e.inWrite];
  const double outSample = block.wet * shareCorrected(share, correctedSample, drySample) +
                           block.dry * static_cast<double>(drySample);
  // A single-precision host takes the sample rounded once, from the double.
  block.output1[i] = static_cast<HostSample>(outSample);
  block.output0[i] = static_cast<HostSample>(outSample);
  if constexpr (kRecordStages) {
    block.stages[i] = {inSample, e.whitenedBuf[writeIndex], shiftedSample, correctedSample,
                       outSample};
  }
}

template <bool kFormantCorrection, bool kRecordStages, typename HostSample>
void processSamples(CorrectionEngine& e, const Block<HostSample>& block, uint32_t frameCount) {
  const uint32_t hop = hopSize(e);
  uint32_t i = 0;
  while (i < frameCount) {
    // The hop runs on the sample whose increment brings inWrite to a multiple
    // of the hop size (a power of two, dividing N).
    const uint32_t toHop = hop - (e.inWrite & (hop - 1));
    const uint32_t stretch = std::min(frameCount - i, toHop);
    const uint32_t last = i + stretch - 1;
    uint32_t writeIndex = 0;
    for (; i < last; ++i) {
      const float inSample = takeInput<kFormantCorrection>(e, block, i, writeIndex);
      produceOutput<kFormantCorrection, kRecordStages>(e, block, i, inSample, writeIndex);
    }
    const float inSample = takeInput<kFormantCorrection>(e, block, i, writeIndex);
    if (stretch == toHop) {
      detectPitch(e);
      updateFormantMargin(e);
      updateTargetPitch(e);
    }
    produceOutput<kFormantCorrection, kRecordStages>(e, block, i, inSample, writeIndex);
    ++i;
  }
}

}  // namespace

// Audio thread, instance lock held.
template <typename HostSample>
void runBlock(CorrectionEngine& e, const HostSample* input, HostSample* output0,
              HostSample* output1, uint32_t frameCount, StageFrame* stages) {
  const DenormalGuard denormalGuard;

  prepareScale(e);
  e.refA = e.paramRefA;

  const bool formantCorrection = e.paramFormantCorrection >= 1;
  e.share.formantsMoved = formantCorrection && e.paramFormantWarp != 0.0f;
  const Block<HostSample> block{input,
                                output0,
                                output1,
                                stages,
                                e.bufSize,
                                static_cast<double>(e.paramMix),
                                1.0 - static_cast<double>(e.paramMix)};

  beginFormantBlock(e, input, frameCount, formantCorrection, stages != nullptr);
  if (formantCorrection) {
    if (stages != nullptr) {
      processSamples<true, true>(e, block, frameCount);
    } else {
      processSamples<true, false>(e, block, frameCount);
    }
  } else {
    if (stages != nullptr) {
      processSamples<false, true>(e, block, frameCount);
    } else {
      processSamples<false, false>(e, block, frameCount);
    }
    // Switching the correction on later starts its fade from silence. Only
    // the correction reads the fade, so a block with it off clears the fade
    // once rather than at every sample. The synthesis passes run ahead were
    // for the sample after the last corrected one, which this block moved past.
    if (frameCount > 0) {
      e.synthesis.formantMute = 0.0f;
      e.synthesis.synthesisPassesReady = false;
    }
  }
  endFormantBlock(e);

  if (e.latencySink != nullptr) e.latencySink->declareLatency(static_cast<int32_t>(e.bufSize - 1));
}

template void runBlock(CorrectionEngine&, const double*, double*, double*, uint32_t, StageFrame*);
template void runBlock(CorrectionEngine&, const float*, float*, float*, uint32_t, StageFrame*);

TONEQUIVER_CLOSE_LEVEL_NAMESPACE

#if !defined(TONEQUIVER_ENGINE_LEVEL)
#if defined(TONEQUIVER_WIDE_VECTOR_PATHS)
namespace v3 {
template <typename HostSample>
void runBlock(CorrectionEngine& engine, const HostSample* input, HostSample* output0,
              HostSample* output1, uint32_t frameCount, StageFrame* stages);
}
namespace v4 {
template <typename HostSample>
void runBlock(CorrectionEngine& engine, const HostSample* input, HostSample* output0,
              HostSample* output1, uint32_t frameCount, StageFrame* stages);
}
#endif

namespace {

// Audio thread, instance lock held: the block on the build of the engine for
// the active vector path.
template <typename HostSample>
void runOnActivePath(CorrectionEngine& e, const HostSample* input, HostSample* output0,
                     HostSample* output1, uint32_t frameCount, StageFrame* stages) {
#if defined(TONEQUIVER_WIDE_VECTOR_PATHS)
  switch (activeVectorPath()) {
    case VectorPath::kAvx512:
      v4::runBlock(e, input, output0, output1, frameCount, stages);
      return;
    case VectorPath::kAvx2:
      v3::runBlock(e, input, output0, output1, frameCount, stages);
      return;
    case VectorPath::kSse2:
      break;
  }
#endif
  runBlock(e, input, output0, output1, frameCount, stages);
}

}  // namespace

void processBlock(CorrectionEngine& e, const double* input, double* output0, double* output1,
                  uint32_t frameCount, StageFrame* stages) {
  runOnActivePath(e, input, output0, output1, frameCount, stages);
}

void processBlock(CorrectionEngine& e, const float* input, float* output0, float* output1,
                  uint32_t frameCount, StageFrame* stages) {
  runOnActivePath(e, input, output0, output1, frameCount, stages);
}
#endif
}  // namespace tonequiver
