// Internal steps of pitch detection, exposed so that tests can drive the peak
// search on a chosen autocorrelation.
#pragma once

#include "correction_engine.h"
#include "level_namespace.h"

namespace tonequiver {
TONEQUIVER_OPEN_LEVEL_NAMESPACE

// Peak search, refinement, pitch and voicing on the normalised autocorrelation
// held in `fftTime` (element 0 is 1), with the frame's energy prefix (the
// energy E(k) of its first k samples, k = 0 ... bufSize / 2) in `fftIm`; uses
// `fftRe` as scratch. Writes `confidence`, and `inPitch` when the frame is
// voiced.
// audio thread, instance lock held
void choosePitch(CorrectionEngine& engine);

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
