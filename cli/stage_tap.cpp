/*
 * Runs one block through the correction engine sample by sample and stores five values per sample,
 * from the input to the final mix. Settings are prepared once per block, while pitch is detected
 * only at hops. The ring buffers and their positions live in the engine and carry over between
 * calls, so blocks must arrive in order. The caller provides room for frameCount * kStageCount
 * doubles.
 */
#include "stage_tap.h"

#include <cmath>

#include "denormal_guard.h"
#include "stages.h"

namespace tonequiver::cli {

void processBlockWithStages(CorrectionEngine& e, const double* input, uint32_t frameCount,
                            double* stages) {
  const DenormalGuard denormalGuard;

  prepareScale(e);
  prepareFormantAnalysis(e);
  prepareFormantSynthesis(e);
  e.refA = e.paramRefA;

  const uint32_t n = e.bufSize;
  const uint32_t hop = hopSize(e);
  const bool formantCorrection = e.paramFormantCorrection >= 1;
  const double wet = static_cast<double>(e.paramMix);
  const double dry = 1.0 - static_cast<double>(e.paramMix);

  for (uint32_t i = 0; i < frameCount; ++i) {
    const float raw = static_cast<float>(input[i]);
    // NaN and infinity become silence before they can enter the engine's buffers.
    const float inSample = std::isfinite(raw) ? raw : 0.0f;
    const uint32_t writeIndex = e.inWrite;
    e.inBuf[writeIndex] = inSample;
    e.whitenedBuf[writeIndex] =
        formantCorrection ? analyseFormants(e, inSample, writeIndex) : inSample;
    const float whitened = e.whitenedBuf[writeIndex];
    if (++e.inWrite >= n) e.inWrite = 0;

    // Tested after the increment and wrap, so position 0 is a hop too. With a buffer of 2048 and a
    // hop of 256, there are eight hops per pass.
    if (e.inWrite % hop == 0) {
      detectPitch(e);
      updateTargetPitch(e);
    }

    shiftPitch(e);

    const float shiftedSample = e.outBuf[e.outRead];
    // Zeroed once read, so the old sample is not left in the slot for the next pass.
    e.outBuf[e.outRead] = 0.0f;
    if (++e.outRead >= n) e.outRead = 0;

    // This slot was written n - 3 samples ago: with n = 8 and writeIndex 2, inWrite is 3 and the
    // index is 5. Formant synthesis and the dry signal share it, which keeps them aligned.
    const uint32_t delayedIndex = (e.inWrite + 2) % n;
    float correctedSample = shiftedSample;
    if (formantCorrection) {
      correctedSample = synthesiseFormants(e, shiftedSample, delayedIndex);
    } else {
      e.formantMute = 0.0f;
    }

    const double outSample = wet * static_cast<double>(correctedSample) +
                             dry * static_cast<double>(e.inBuf[delayedIndex]);
    double* frame = stages + static_cast<size_t>(i) * kStageCount;
    frame[0] = static_cast<double>(inSample);
    frame[1] = static_cast<double>(whitened);
    frame[2] = static_cast<double>(shiftedSample);
    frame[3] = static_cast<double>(correctedSample);
    frame[4] = outSample;
  }

  if (e.latencySink != nullptr) e.latencySink->declareLatency(static_cast<int32_t>(n - 1));
}

}  // namespace tonequiver::cli
