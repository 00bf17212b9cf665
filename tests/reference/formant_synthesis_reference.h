// Formant synthesis in its plain form, the one the engine's synthesis is held
// to bit for bit (docs/processing.md, "Formant synthesis and its guards").
#pragma once

#include <cstdint>

#include "correction_engine.h"

namespace tonequiver {

// The synthesis exactly as written down: the zero-input pass, then the
// response pass, then the quotient and the update, each a plain loop over the
// stages, in double. Restores the envelope stored at column j onto
// shiftedSample, as synthesiseFormants (without the guards).
float straightforwardSynthesis(CorrectionEngine& en, float shiftedSample, uint32_t j);

}  // namespace tonequiver
