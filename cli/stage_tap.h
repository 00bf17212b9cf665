// A debugging view into the engine: the block driver's per-sample steps,
// calling the same stage operations in the same order, with the value each
// stage hands on recorded. Its output equals the driver's bit for bit (the
// tests check this against the plug-in), so the recorded stages are the
// plug-in's own.
#pragma once

#include <cstdint>

#include "correction_engine.h"

namespace tonequiver::cli {

constexpr int kStageCount = 5;  // input, whitened, shifted, corrected, output

// One block of recorded stages, kStageCount values a frame, interleaved.
void processBlockWithStages(CorrectionEngine& engine, const double* input, uint32_t frameCount,
                            double* stagesInterleaved);

}  // namespace tonequiver::cli
