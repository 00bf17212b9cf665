/*
 * Leaves the engine untouched and hands every input sample back unchanged.
 */
#include "stages.h"

namespace tonequiver {
void prepareFormantAnalysis(CorrectionEngine&) {}
float analyseFormants(CorrectionEngine&, float inSample, uint32_t) { return inSample; }
}  // namespace tonequiver
