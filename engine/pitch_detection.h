// Internal steps of pitch detection, exposed so that tests can drive the peak
// search on a chosen autocorrelation.
#pragma once

#include "correction_engine.h"

namespace tonequiver {

// Peak search, refinement, pitch and voicing on the normalised autocorrelation
// held in `fftTime` (element 0 is 1). Writes `confidence`, and `inPitch` when
// the frame is voiced.
// audio thread, instance lock held
void choosePitch(CorrectionEngine& engine);

}  // namespace tonequiver
