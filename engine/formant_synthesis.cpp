#include "stages.h"

namespace tonequiver {
void prepareFormantSynthesis(CorrectionEngine&) {}
float synthesiseFormants(CorrectionEngine&, float shiftedSample, uint32_t) { return shiftedSample; }
}  // namespace tonequiver
