#include "block_driver.h"

namespace tonequiver {
void processBlock(CorrectionEngine&, const double*, double*, double*, uint32_t) {}
}  // namespace tonequiver
