// The per-sample driver: the stages in their fixed order, tied together by the
// circular-buffer indices.
//
// Index arithmetic: a sample is written at writeIndex = inWrite, then inWrite
// advances; the dry signal and the formant coefficients are read at
// delayedIndex = inWrite + 2 = writeIndex + 3 (mod N), the sample written N - 3
// samples ago, which lines them up with the shifter's output of this sample.
#include "block_driver.h"

#include <cmath>

#include "denormal_guard.h"
#include "formant_lattice.h"
#include "host_sample.h"
#include "stages.h"

namespace tonequiver {

// Audio thread, instance lock held.
void processBlock(CorrectionEngine& e, const double* input, double* output0, double* output1,
                  uint32_t frameCount, StageFrame* stages) {
  const DenormalGuard denormalGuard;

  prepareScale(e);
  e.refA = e.paramRefA;

  const uint32_t n = e.bufSize;
  const uint32_t hop = hopSize(e);
  const bool formantCorrection = e.paramFormantCorrection >= 1;
  const double wet = static_cast<double>(e.paramMix);
  const double dry = 1.0 - static_cast<double>(e.paramMix);

  beginFormantBlock(e, input, frameCount, formantCorrection);

  for (uint32_t i = 0; i < frameCount; ++i) {
    const float inSample = engineSample(input[i]);
    const uint32_t writeIndex = e.inWrite;
    e.inBuf[writeIndex] = inSample;
    trackRecentInput(e, inSample);
    e.whitenedBuf[writeIndex] =
        formantCorrection ? whitenFormants(e, i, inSample, writeIndex) : inSample;
    if (++e.inWrite >= n) e.inWrite = 0;

    // Buffer and hop sizes are powers of two: masks in place of remainders.
    if ((e.inWrite & (hop - 1)) == 0) {
      detectPitch(e);
      updateFormantMargin(e);
      updateTargetPitch(e);
    }

    shiftPitch(e);

    // Overlapping grains of near-full-range floats can overflow the
    // single-precision overlap-add; such a slot is heard as silence.
    float shiftedSample = e.outBuf[e.outRead];
    if (!std::isfinite(shiftedSample)) shiftedSample = 0.0f;
    e.outBuf[e.outRead] = 0.0f;
    if (++e.outRead >= n) e.outRead = 0;

    const uint32_t delayedIndex = (e.inWrite + 2) & (n - 1);
    float correctedSample = shiftedSample;
    if (formantCorrection) {
      correctedSample = restoreFormants(e, shiftedSample, delayedIndex);
    } else {
      correctedSample = boundShiftedSample(e, shiftedSample);
      // Switching the correction on later starts its fade from silence.
      e.formantMute = 0.0f;
    }

    const double outSample = wet * static_cast<double>(correctedSample) +
                             dry * static_cast<double>(e.inBuf[delayedIndex]);
    output1[i] = outSample;
    output0[i] = output1[i];
    if (stages != nullptr) {
      stages[i] = {inSample, e.whitenedBuf[writeIndex], shiftedSample, correctedSample, outSample};
    }
  }

  endFormantBlock(e);
  if (e.latencySink != nullptr) e.latencySink->declareLatency(static_cast<int32_t>(n - 1));
}

}  // namespace tonequiver
