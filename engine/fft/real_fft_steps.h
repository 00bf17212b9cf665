// The transform's passes over the tables a RealFft holds (real_fft_passes.cpp),
// in the build of the vector path whose block runs them (level_namespace.h).
#pragma once

#include <cstdint>

#include "float_lanes.h"
#include "level_namespace.h"

namespace tonequiver {

// The stage arithmetic the constructor and the passes share.
TONEQUIVER_LANES_INLINE int32_t log2Of(int32_t n) {
  int32_t bits = 0;
  while ((int32_t{1} << bits) < n) ++bits;
  return bits;
}
// log2(n) mod 2 decides whether the first pass works on groups of 4 or of 8;
// the radix-4 stages then start at k1 = 4 or k1 = 8.
TONEQUIVER_LANES_INLINE int32_t firstStageLog(int32_t n) {
  return log2Of(n) % 2 + 2;
}
// True while the radix-4 stage with k1 = 2^k fits into a transform of n points.
TONEQUIVER_LANES_INLINE bool stageFits(int32_t k, int32_t n) {
  return (int32_t{4} << k) <= n;
}

// Longest block the transform's lane path takes: the first pass and
// the radix-4 stages up to blocks of 256 (128 when the stages start at k1 = 8).
inline constexpr int32_t kMaxLaneBlock = 256;

// What the passes of one transform size read, made by RealFft's constructor.
struct RealFftTables {
  int32_t size;
  const uint32_t* bitReversed;  // index with its log2(n) bits reversed
  // Per radix-4 stage with k1/2 - 1 general butterflies, four runs of that
  // length: cos and sin of their angles, then of the double angles.
  const float* twiddles;
  // Block length of the first stages run on blocks side by side; 0 when not.
  int32_t laneBlock;
};

TONEQUIVER_OPEN_LEVEL_NAMESPACE
// Any thread, on the caller's object: RealFft's transforms as this build runs
// them (real_fft.h states what each computes). `work` is the object's work
// array of tables.size floats.
void hartleyPasses(const RealFftTables& tables, float* x);
void forwardPasses(const RealFftTables& tables, float* work, const float* input, float* re,
                   float* im);
void inversePasses(const RealFftTables& tables, float* work, const float* re, const float* im,
                   float* output);
TONEQUIVER_CLOSE_LEVEL_NAMESPACE

}  // namespace tonequiver
