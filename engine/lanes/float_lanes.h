// Floats side by side in one vector register, through the compiler's vector
// extension (GCC and Clang): the float lanes of the engine's vector code.
// Each lane does plain single-precision arithmetic, so lane code gives the
// bits of the scalar code it stands for.
//
// Float4 is four floats in 128 bits on every path; FloatLanes is the native
// width of the build being compiled: four floats for plain x86-64 (SSE2),
// eight for x86-64-v3 (AVX2), sixteen for x86-64-v4 (AVX-512). Everything here
// is inlined into its caller, so that no object built for a wider instruction
// set makes an out-of-line copy others could end up calling.
#pragma once

#include <cstddef>
#include <cstring>
#include <utility>

namespace tonequiver::lanes {

#define TONEQUIVER_LANES_INLINE inline __attribute__((always_inline))

using Float4 = float __attribute__((vector_size(16)));
#if defined(__AVX512F__)
using FloatLanes = float __attribute__((vector_size(64)));
#elif defined(__AVX__)
using FloatLanes = float __attribute__((vector_size(32)));
#else
using FloatLanes = Float4;
#endif
inline constexpr int kFloatLanes = static_cast<int>(sizeof(FloatLanes) / sizeof(float));

// Loads and stores that ask for no alignment.
template <typename V>
TONEQUIVER_LANES_INLINE V load(const float* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename V>
TONEQUIVER_LANES_INLINE void store(float* p, V v) {
  std::memcpy(p, &v, sizeof v);
}
// Every lane x, of a vector of floats or doubles (x itself, signed zeros
// included: no arithmetic on it).
template <typename V, typename T, size_t... I>
TONEQUIVER_LANES_INLINE V broadcast(T x, std::index_sequence<I...>) {
  return V{(static_cast<void>(I), x)...};
}
template <typename V, typename T>
TONEQUIVER_LANES_INLINE V broadcast(T x) {
  return broadcast<V>(x, std::make_index_sequence<sizeof(V) / sizeof(T)>{});
}
TONEQUIVER_LANES_INLINE Float4 load4(const float* p) {
  return load<Float4>(p);
}
TONEQUIVER_LANES_INLINE void store4(float* p, Float4 v) {
  store(p, v);
}

// The lanes in the opposite order.
template <typename V, size_t... I>
TONEQUIVER_LANES_INLINE V reversed(V v, std::index_sequence<I...>) {
  return __builtin_shufflevector(v, v, (sizeof...(I) - 1 - I)...);
}
template <typename V>
TONEQUIVER_LANES_INLINE V reversed(V v) {
  return reversed(v, std::make_index_sequence<sizeof(V) / sizeof(float)>{});
}

// The floats ending at p, last one first: the mirrors of ascending elements.
template <typename V>
TONEQUIVER_LANES_INLINE V loadDown(const float* p) {
  return reversed(load<V>(p - (sizeof(V) / sizeof(float) - 1)));
}
template <typename V>
TONEQUIVER_LANES_INLINE void storeDown(float* p, V v) {
  store(p - (sizeof(V) / sizeof(float) - 1), reversed(v));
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
