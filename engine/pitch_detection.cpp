#include "stages.h"

namespace tonequiver {
void detectPitch(CorrectionEngine&) {}
}  // namespace tonequiver
