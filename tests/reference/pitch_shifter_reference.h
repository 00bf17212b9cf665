// The pitch shifter's emission of one grain in its plain form, the one the
// shifter is held to bit for bit (docs/processing.md, "Pitch shifter").
#pragma once

#include <cstdint>
#include <vector>

#include "correction_engine.h"

namespace tonequiver {

// The straightforward formulation of one emission, with a modulo on every
// index: the grain of grainSize input samples, resampled by phaseIncRatio and
// windowed, overlap-added into `out` (bufSize slots) around outRead. The
// shifter's split loops must match it bit for bit.
void referenceEmission(const CorrectionEngine& e, uint32_t grainSize, std::vector<float>& out);

}  // namespace tonequiver
