#include "stages.h"

namespace tonequiver {
void shiftPitch(CorrectionEngine&) {}
}  // namespace tonequiver
