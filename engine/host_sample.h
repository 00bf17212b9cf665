// A host sample as the engine takes it.
#pragma once

#include <cstdint>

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

// The host's input block in the precision the host processes at, for the
// parts of the engine that read it ahead of the driver: exactly one of the
// two is set.
struct HostInput {
  const float* singles = nullptr;
  const double* doubles = nullptr;
};

inline __attribute__((always_inline)) HostInput hostInput(const float* samples) {
  return {samples, nullptr};
}
inline __attribute__((always_inline)) HostInput hostInput(const double* samples) {
  return {nullptr, samples};
}

// Sample i of the host's block as the engine takes it.
inline __attribute__((always_inline)) float engineSample(const HostInput& input, uint32_t i) {
  return input.singles != nullptr ? engineSample(input.singles[i]) : engineSample(input.doubles[i]);
}

}  // namespace tonequiver
