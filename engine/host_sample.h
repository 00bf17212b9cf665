// A host sample as the engine takes it.
#pragma once

#include <cmath>

namespace tonequiver {

// Rounded to single precision. A sample that is not a number or not finite (a
// glitch upstream in the host's chain) is taken as 0: it would otherwise live
// on in the engine's recursive states forever.
inline float engineSample(double hostSample) {
  const float sample = static_cast<float>(hostSample);
  return std::isfinite(sample) ? sample : 0.0f;
}

}  // namespace tonequiver
