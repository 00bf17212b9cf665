// The per-sample driver of the correction engine: the body of the plug-in's
// block-processing hook.
#pragma once

#include <cstdint>

#include "correction_engine.h"

namespace tonequiver {

// Audio thread, instance lock held. Reads `input`, writes the same samples to
// `output0` and `output1`; then reports the latency bufSize - 1.
void processBlock(CorrectionEngine& engine, const double* input, double* output0, double* output1,
                  uint32_t frameCount);

}  // namespace tonequiver
