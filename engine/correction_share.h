// The share of the corrected path in the output, against the dry voice
// delayed by the reported latency (N - 1 samples).
//
// Where the pitch ratio is exactly 1 and "Formant warp" moves nothing, nothing
// is corrected, yet the grains and the formant restoration would still give
// the voice back with their overlap ripple and the guards' level moves. There
// the output is the dry voice itself; where the ratio moves (or the warp
// does), a linear crossfade of one hop (N/4 samples) brings the corrected
// path in, and back out once its grains are all heard.
//
// The timing follows from where a grain lands: one emitted in sample s
// writes the output slots s + N/4 + 1 ... s + 3N/4 - 2. So a share that
// starts rising in the hop sample where the ratio leaves 1 is whole before
// the first moved grain is heard, and it may start falling 3N/4 samples after
// the last sample with another ratio. The step 1/hop is a power of two, so
// the share reaches 0 and 1 exactly.
//
// Wherever the ratio is 1, the output accumulator is set to the input one:
// both then wrap in the same sample, each grain is emitted when it is
// captured, and the corrected path is aligned with the dry voice for the
// crossfade (a correction leaves them up to a period apart, and a crossfade
// between a voice and its half-period-delayed copy would cancel its odd
// harmonics halfway through). Moving one emission is what the shifter does
// at every grain while it corrects.
#pragma once

#include <algorithm>
#include <cstdint>

#include "correction_engine.h"
#include "level_namespace.h"

namespace tonequiver {
TONEQUIVER_OPEN_LEVEL_NAMESPACE

// Setup only: the dry voice alone, until a hop moves the ratio.
inline void setupCorrectedShare(CorrectionEngine& e) {
  e.share.correctedShare = 0.0;
  e.share.correctedShareStep = 1.0 / static_cast<double>(hopSize(e));
  e.share.correctedSpan = 0;
  e.share.correctedSpanLength = e.bufSize / 4 * 3;
}

// Audio thread: once per sample, after the sample's hop and before the
// shifter. Returns the share of the corrected path for this sample's output.
inline double advanceCorrectedShare(CorrectionEngine& e) {
  if (e.phaseIncRatio != 1.0 || e.share.formantsMoved) {
    e.share.correctedSpan = e.share.correctedSpanLength;
  } else {
    e.shifter.outPhase = e.shifter.inPhase;
  }
  if (e.share.correctedSpan > 0) {
    --e.share.correctedSpan;
    e.share.correctedShare = std::min(1.0, e.share.correctedShare + e.share.correctedShareStep);
  } else if (e.share.correctedShare > 0.0) {
    e.share.correctedShare = std::max(0.0, e.share.correctedShare - e.share.correctedShareStep);
  }
  return e.share.correctedShare;
}

// The corrected sample crossfaded with the delayed dry one; exactly either at
// a share of 1 or 0.
inline double shareCorrected(double share, float correctedSample, float drySample) {
  return share * static_cast<double>(correctedSample) +
         (1.0 - share) * static_cast<double>(drySample);
}

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
