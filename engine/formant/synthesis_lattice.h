// The formant synthesis lattice in one pass per sample, and the work a
// synthesis call carries over to the next.
//
// The lattice state (per stage the previous input a and output o of the
// all-pass section) is double, and nothing inside the lattice is rounded to
// single: the only single-precision value left is the de-emphasis output.
// With the state fixed, every value of the lattice is affine in its input v:
// its value for v = 0 on the state (the zero-input pass) plus v times its
// response to v on a zero state (the response pass). The response depends on
// the coefficient column and the all-pass coefficient only, never on the
// state: of a sample's synthesis, only the zero-input pass, the quotient that
// gives v and the state update (one multiply-add per state value and stage)
// need the sample before.
//
// The two passes, for stage k = 0 … order − 1, with λ the block's all-pass
// coefficient and r the stage's coefficient (all in double, left to right):
//   zero-input pass, from b = 0 and e = 0:
//     q = a[k] − λ·o[k]; c = λ·b + q (stage 0: c = q);
//     b' = c − r·e (stage 0: b' = c); t = r·c; e' = e − t (stage 0: e' = −t);
//     T0 = T0 + t (stage 0: T0 = t);
//   response pass, from b = 1 and e = 1:
//     c = λ·b; b' = c − r·e; t = r·c; e' = e − t; T1 = T1 + t (stage 0: T1 = t).
// Each stage keeps its b and c of the zero-input pass and its b of the
// response pass for the update: the response pass's c is λ·b, which the update
// forms again (the same product, so the same bits) rather than storing and
// loading it. The lattice's
// map is G(v) = −v + 2·Σ r·c(v), so the v whose residual is the shifted
// sample s is (2s + G(0)) / (1 − G(1) + G(0)) = (s + T0) / (1 − T1):
//   v = (s + T0) · (1 / (1 − T1)), or 0 where 1 − T1 is 0.
// The update sets a[k] = b0 + v·b1 and o[k] = c0 + v·c1 for every stage
// (0: zero-input pass, 1: response pass).
//
// Within a block the next sample's passes run as soon as a sample's v is
// known, with its update, before the guards, the output and the next
// sample's analysis and pitch shift, which need nothing of them: the block's
// synthesis costs less so (bench/stage_cycles), and the passes compute the
// same values as at the next sample's own call. Nothing
// between the two changes what the passes read: the analysis writes other
// columns, and what the guards may do to the synthesis state is either a
// restart, which discards the passes run ahead, or the damping after one,
// during which the passes wait for the next call. The driver runs them ahead
// at a block's last sample too, for the next block's first: a block without
// the correction, or one with another all-pass coefficient, discards them
// (the state they advanced stays right).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "correction_engine.h"
#include "level_namespace.h"

namespace tonequiver {
TONEQUIVER_OPEN_LEVEL_NAMESPACE

// Stages the passes are written out for at most; setup always gives 12.
inline constexpr uint32_t kMaxFormantStages = 16;

// Calls stage(k) for k = 0 … count − 1 in order. With a fixed count (the
// twelve stages setup gives) the calls are written out one after the other,
// so that the per-stage values need no array in memory.
template <uint32_t kFixedCount, typename Stage>
inline void forEachStage(uint32_t count, Stage&& stage) {
  if constexpr (kFixedCount == 0) {
    for (uint32_t k = 0; k < count; ++k) stage(k);
  } else {
    [&]<uint32_t... K>(std::integer_sequence<uint32_t, K...>) {
      (stage(K), ...);
    }
    (std::make_integer_sequence<uint32_t, kFixedCount>{});
  }
}

// Audio thread: the synthesis state back to its setup value, after it stopped
// being finite; nothing run ahead. (formant_synthesis.cpp)
void clearSynthesisState(CorrectionEngine& engine);

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
