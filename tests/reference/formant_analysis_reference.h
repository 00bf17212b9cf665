// Formant analysis in its plain form, the one the engine's per-sample
// analysis and its block pipeline are held to bit for bit
// (docs/processing.md, "Formant analysis").
#pragma once

#include <cstdint>

#include "correction_engine.h"

namespace tonequiver {

// 1 - alpha, rounded to single as the stored complements are; computed here
// so that the references do not take the engine's own.
double complementOf(float alpha);

// The analysis in its plain form: every formula in double, every stored
// value rounded to single, no reordering. Whitens inSample, stores the
// coefficients at writeIndex and returns the residual, as analyseFormants.
float straightforwardAnalysis(CorrectionEngine& en, float inSample, uint32_t writeIndex);

}  // namespace tonequiver
