/*
 * Two per-engine steps with empty bodies: calling either leaves the engine unchanged.
 */
#include "stages.h"

namespace tonequiver {
void prepareScale(CorrectionEngine&) {}
void updateTargetPitch(CorrectionEngine&) {}
}  // namespace tonequiver
