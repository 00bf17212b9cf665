// Pairs of doubles in one 128-bit register, and their rounding to single
// precision: the engine's vector paths run the very operations of their
// one-lane formulas in each lane, so they round where those round.
#pragma once

#include "single_math.h"

namespace tonequiver {

typedef double Double2 __attribute__((vector_size(16)));
typedef float Float2 __attribute__((vector_size(8)));

inline double roundedToSingle(double value) {
  return wide(single(value));
}
inline Double2 roundedToSingle(Double2 value) {
  return __builtin_convertvector(__builtin_convertvector(value, Float2), Double2);
}

}  // namespace tonequiver
