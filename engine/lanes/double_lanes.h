// Doubles side by side in one vector register, their rounding to single
// precision and their conversions from and to the float lanes: the engine's
// vector paths run the very operations of their one-lane formulas in each
// lane, so they round where those round. The stages speak of lanes only; the
// instructions a conversion takes on a path are chosen here.
//
// DoubleLanes is the width of double lanes of the build being compiled: two
// doubles for plain x86-64 (SSE2) and for x86-64-v3 (AVX2), eight for
// x86-64-v4 (AVX-512). AVX2 keeps pairs, in its own encoding: with quads the
// formant pipeline made the whole block about an eighth slower than the SSE2
// path, with pairs a few percent faster (bench/stage_cycles). Wider generic
// vectors on a narrower target compile into stack shuffles, so no path uses
// more than its own width.
//
// Everything here is inlined into its caller, so that no build for a wider
// instruction set makes an out-of-line copy others could end up calling
// (level_namespace.h).
#pragma once

#if defined(__AVX512F__)
#include <immintrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#define TONEQUIVER_PAIRS_SSE2 1
#endif

#include "float_lanes.h"

namespace tonequiver::lanes {

typedef double Double2 __attribute__((vector_size(16)));
typedef float Float2 __attribute__((vector_size(8)));
// Four floats widened, on every path: products of a Float4 formed in double.
typedef double Double4 __attribute__((vector_size(32)));

#if defined(__AVX512F__)
typedef double DoubleLanes __attribute__((vector_size(64)));
typedef float FloatsOfDoubleLanes __attribute__((vector_size(32)));
#else
typedef Double2 DoubleLanes;
typedef Float2 FloatsOfDoubleLanes;
#endif

inline constexpr unsigned kDoubleLanes = sizeof(DoubleLanes) / sizeof(double);

TONEQUIVER_LANES_INLINE double roundedToSingle(double value) {
  return static_cast<double>(static_cast<float>(value));
}
// A pair of floats in the low lanes of a four-float vector, beside a pair of
// doubles: converting between the two is then one instruction each way, where
// a two-float vector takes a clearing of its upper half after every
// conversion.
typedef float FloatPair __attribute__((vector_size(16)));

TONEQUIVER_LANES_INLINE FloatPair singlePair(Double2 value) {
#if TONEQUIVER_PAIRS_SSE2
  return reinterpret_cast<FloatPair>(_mm_cvtpd_ps(value));
#else
  return FloatPair{static_cast<float>(value[0]), static_cast<float>(value[1]), 0.0f, 0.0f};
#endif
}
TONEQUIVER_LANES_INLINE Double2 widePair(FloatPair value) {
#if TONEQUIVER_PAIRS_SSE2
  return _mm_cvtps_pd(reinterpret_cast<__m128>(value));
#else
  return Double2{static_cast<double>(value[0]), static_cast<double>(value[1])};
#endif
}

TONEQUIVER_LANES_INLINE Double2 roundedToSingle(Double2 value) {
  return widePair(singlePair(value));
}
#if defined(__AVX__)
TONEQUIVER_LANES_INLINE Double4 roundedToSingle(Double4 value) {
  return __builtin_convertvector(__builtin_convertvector(value, Float4), Double4);
}
#endif
#if defined(__AVX512F__)
// Written with the instructions themselves: GCC, preferring 256-bit vectors,
// widens eight floats in two halves and joins them, three more operations.
// (The builtins with every lane selected; the intrinsics' undefined
// pass-through values set off GCC 12's uninitialised-use warning.)
TONEQUIVER_LANES_INLINE DoubleLanes roundedToSingle(DoubleLanes value) {
  const __m256 single = __builtin_ia32_cvtpd2ps512_mask(value, __m256{}, static_cast<__mmask8>(-1),
                                                        _MM_FROUND_CUR_DIRECTION);
  return __builtin_ia32_cvtps2pd512_mask(single, DoubleLanes{}, static_cast<__mmask8>(-1),
                                         _MM_FROUND_CUR_DIRECTION);
}
#endif

// The low and the high pair of four floats, widened, and two pairs of doubles
// rounded into four floats. With SSE2 they are the single instructions that
// convert a pair; the compilers' generic forms add moves around every 64-bit
// half and turn a neighbouring transposition back into scalar loads.
#if TONEQUIVER_PAIRS_SSE2
TONEQUIVER_LANES_INLINE Double2 lowPair(Float4 v) {
  return reinterpret_cast<Double2>(_mm_cvtps_pd(reinterpret_cast<__m128>(v)));
}
TONEQUIVER_LANES_INLINE Double2 highPair(Float4 v) {
  const __m128 f = reinterpret_cast<__m128>(v);
  return reinterpret_cast<Double2>(_mm_cvtps_pd(_mm_movehl_ps(f, f)));
}
TONEQUIVER_LANES_INLINE Float4 joined(Double2 low, Double2 high) {
  return reinterpret_cast<Float4>(_mm_movelh_ps(_mm_cvtpd_ps(reinterpret_cast<__m128d>(low)),
                                                _mm_cvtpd_ps(reinterpret_cast<__m128d>(high))));
}
#else
TONEQUIVER_LANES_INLINE Double2 lowPair(Float4 v) {
  return __builtin_convertvector(__builtin_shufflevector(v, v, 0, 1), Double2);
}
TONEQUIVER_LANES_INLINE Double2 highPair(Float4 v) {
  return __builtin_convertvector(__builtin_shufflevector(v, v, 2, 3), Double2);
}
TONEQUIVER_LANES_INLINE Float4 joined(Double2 low, Double2 high) {
  return __builtin_shufflevector(__builtin_convertvector(low, Float2),
                                 __builtin_convertvector(high, Float2), 0, 1, 2, 3);
}
#endif

}  // namespace tonequiver::lanes
