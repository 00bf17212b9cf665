// Internal steps of pitch detection, exposed so that tests can drive the peak
// search on a chosen autocorrelation.
#pragma once

#include "correction_engine.h"
#include "engine_code.h"

namespace tonequiver {
TONEQUIVER_ENGINE_CODE_BEGIN

// Peak search, refinement, pitch and voicing on the normalised autocorrelation
// held in `fftTime` (element 0 is 1), with the frame's energy prefix (the
// energy E(k) of its first k samples, k = 0 ... bufSize / 2) in `fftIm`; uses
// `fftRe` as scratch. Writes `confidence`, and `inPitch` when the frame is
// voiced.
// audio thread, instance lock held
void choosePitch(CorrectionEngine& engine);

TONEQUIVER_ENGINE_CODE_END
}  // namespace tonequiver
