// Four floats in one 128-bit register, through the compiler's vector
// extension (GCC and Clang): what the FFT's and the pitch shifter's lane paths
// share. Each lane does plain single-precision arithmetic, so lane code gives
// the bits of the scalar code it stands for.
#pragma once

#include <cstring>

namespace tonequiver::lanes {

#define TONEQUIVER_LANES_INLINE inline __attribute__((always_inline))

using Float4 = float __attribute__((vector_size(16)));

TONEQUIVER_LANES_INLINE Float4 load4(const float* p) {
  Float4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
TONEQUIVER_LANES_INLINE void store4(float* p, Float4 v) {
  std::memcpy(p, &v, sizeof v);
}

// Rows to columns: afterwards r0 holds the first element of each former row,
// r1 the second, and so on.
TONEQUIVER_LANES_INLINE void transpose4(Float4& r0, Float4& r1, Float4& r2, Float4& r3) {
  const Float4 t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);
  const Float4 t1 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
  const Float4 t2 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
  const Float4 t3 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
  r0 = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  r1 = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  r2 = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  r3 = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

}  // namespace tonequiver::lanes
