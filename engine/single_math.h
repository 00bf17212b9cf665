// Single-precision log10 and pow, taken through the double-precision functions
// and rounded once to single. The C libraries' own single-precision versions
// differ from one platform to the next by an ulp on many arguments (one common
// log10f on about one argument in six), and the engine's pitch decisions are
// thresholds, so an ulp can change a decision: this way the Linux and the
// Windows plug-in compute the same, nearest-float results.
#pragma once

#include <cmath>

#include "level_namespace.h"

namespace tonequiver {
TONEQUIVER_OPEN_LEVEL_NAMESPACE

// The engine's two widths, written out where a value changes width.
inline float single(double value) {
  return static_cast<float>(value);
}
inline double wide(float value) {
  return static_cast<double>(value);
}

inline float log10Single(float x) {
  return static_cast<float>(std::log10(static_cast<double>(x)));
}

inline float powSingle(float base, float exponent) {
  return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
