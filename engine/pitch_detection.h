// Internal steps of pitch detection, exposed so that tests can drive the peak
// search on a chosen autocorrelation.
#pragma once

#include "correction_engine.h"
#include "engine_code.h"

namespace tonequiver {
TONEQUIVER_ENGINE_CODE_BEGIN

// Peak search, refinement, pitch and voicing on the normalised autocorrelation
// held in `fftTime` (element 0 is 1). Writes `confidence`, and `inPitch` when
// the frame is voiced.
// audio thread, instance lock held
void choosePitch(CorrectionEngine& engine);

// Second search for a frame choosePitch left unvoiced: the highest local
// maximum of the window-compensated autocorrelation (fftTime times
// windowAcfInv) in the same lag range, from the first lag where fftTime falls
// below zero on. When it reaches voicedThreshold, the frame is voiced at that
// lag: `inPitch` from its refined period, `confidence` its compensated height.
// Otherwise nothing changes.
// audio thread, instance lock held
void searchCompensatedPeak(CorrectionEngine& engine);

TONEQUIVER_ENGINE_CODE_END
}  // namespace tonequiver
