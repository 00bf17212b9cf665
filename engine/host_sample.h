// A host sample as the engine takes it.
#pragma once

namespace tonequiver {

// Rounded to single precision. A sample that is not a number or not finite (a
// glitch upstream in the host's chain) is taken as 0: it would otherwise live
// on in the engine's recursive states forever. Always inlined, and through
// the compiler's own test, since the wide vector paths call it too (see
// double_lanes.h).
inline __attribute__((always_inline)) float engineSample(double hostSample) {
  const float sample = static_cast<float>(hostSample);
  return __builtin_isfinite(sample) ? sample : 0.0f;
}

// A host that processes in single precision hands the engine its samples as
// they are: rounding a float to double and back gives the float again, so
// this is the sample the double overload takes from the same value.
inline __attribute__((always_inline)) float engineSample(float hostSample) {
  return __builtin_isfinite(hostSample) ? hostSample : 0.0f;
}

}  // namespace tonequiver
