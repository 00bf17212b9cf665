// Formant synthesis work that is carried from one synthesis call to the next.
//
// The synthesis is one serial chain of single-precision roundings per sample.
// A sample needs the shifted sample only for the one division that gives its
// input v; its evaluation passes depend only on the synthesis state and the
// coefficient column, and its update pass is needed by nothing before the
// next sample's evaluation passes. So a synthesis call computes v, the
// de-emphasis and the fade and leaves the update pass pending; the next call
// runs that update pass and its own evaluation passes stage by stage side by
// side, so the two chains overlap. The arithmetic and its order are those of
// the straightforward formulation; only the moment differs.
//
// Within a block the block driver goes one step further: as soon as a
// sample's v is known, the next sample's evaluation passes (with this update
// pass) run, before the guards, the output and the next sample's analysis and
// pitch shift, which need nothing of them. The processor then works through
// that other work while the chain of roundings runs, instead of after it;
// the next call only finishes with its shifted sample. Nothing between the
// two changes what the passes read: the analysis writes other columns, and
// what the guards may do to the synthesis state is either a restart, which
// discards the passes run ahead, or the damping after one, during which the
// passes wait for the next call as before (the damping scales the state and
// v between the two).
//
// While an update is pending, frbState and frcState hold the state before it;
// settleFormantSynthesis brings them up to date. The synthesis state must be
// changed only through the stage calls. The pending pass reads the coefficient
// column its sample's evaluation passes read, which the analysis leaves alone
// until after the next synthesis call: the passes keep the column widened in
// pendingCoefficients, and each coefficient is widened once, not twice.
//
// Arithmetic, exact to the formulas in double rounded to single: a single
// product or difference of two floats rounded to double and then to single
// equals the single-precision operation (53 ≥ 2·24 + 2 bits make the double
// rounding innocuous), so the evaluation passes' r·c terms and e updates are
// done in single precision; values that take two operations stay in double.
// Pair operations round each lane as the one-lane operation does, with the
// same handling of Inf, NaN and (under flush-to-zero) subnormals.
//
// What stays on the chain from one v to the next is what the formulas make
// depend on it: the update pass's stages one after the other (each b
// feeds the next c and each c the next b, two roundings to single per stage),
// the last evaluation stage, which needs the last updated stage, the sums
// from the last stage down, the denominator and the quotient. Everything the
// stages also need but that does not depend on v (coefficients, the old
// state, the products with them) is loaded and computed beside the chain,
// and the two passes ride in the lanes of the chain's own registers.
#pragma once

#include <cstdint>
#include <utility>

#include "correction_engine.h"
#include "double_lanes.h"
#include "engine_code.h"

namespace tonequiver {
TONEQUIVER_ENGINE_CODE_BEGIN

// Stages the evaluation passes' scratch can hold; setup always gives 12.
inline constexpr uint32_t kMaxFormantStages = 16;

// Calls stage(k) for k = 0 … count − 1 in order. With a fixed count the
// calls are written out one after the other, so that every per-stage value
// has a register of its own and nothing of the chain goes through memory.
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

// A float in every lane of a float pair's register. Widening that gives it
// in both lanes of a pair of doubles with one conversion and no second
// shuffle.
inline FloatPair inEveryLane(float value) {
  return FloatPair{value, value, value, value};
}

// The evaluation passes G(1) and G(0) side by side, one stage at a time, in
// lanes 0 and 1 of every value. Both passes run the same operations on the
// same state, so one pair operation does the work of two. G(1) takes lane 0:
// its result is needed first (the denominator starts with 1 − g1), and its
// terms are the ones stored, so neither waits for a shuffle.
inline constexpr int kLaneAtOne = 0;
inline constexpr int kLaneAtZero = 1;

struct EvaluationPasses {
  FloatPair e = {1.0f, 0.0f, 0.0f, 0.0f};
  Double2 b = {1.0, 0.0};

  // One stage of both passes on the stage's all-pass state (the same value
  // in both lanes), with the stage's coefficient r in every lane and widened;
  // returns their terms r·c.
  FloatPair stage(double lambda, Double2 allPassIn, Double2 allPassOut, FloatPair r, Double2 rw) {
    const Double2 re = widePair(e) * rw;
    const FloatPair c = singlePair((b - allPassOut) * lambda + allPassIn);
    b = widePair(singlePair(widePair(c) - re));
    const FloatPair t = c * r;
    e = e - t;
    return t;
  }

  // g = −e, then the terms added from the last stage down to the first.
  template <uint32_t kFixedCount>
  FloatPair results(uint32_t count, const FloatPair* terms) const {
    FloatPair g = -e;
    forEachStage<kFixedCount>(count, [&](uint32_t k) { g = g + terms[count - 1 - k]; });
    return g;
  }
};

// The update pass: advances the synthesis state with the input v. Each value
// is held in both lanes of a pair, which is the form the evaluation passes
// take the updated state in: it goes on to them with no shuffle on the chain.
struct UpdatePass {
  explicit UpdatePass(float v) : e(inBothLanes(v)), b(e) {}
  Double2 e;
  Double2 b;
  // The last stage's all-pass output. A non-finite value stored anywhere in
  // the pass reaches it: every b feeds the next c and every c the next b, and
  // no operation of the pass turns Inf or NaN back into a finite number.
  double lastAllPassOut = 0.0;

  // The stage's new all-pass state, in both lanes.
  struct State {
    Double2 allPassIn;
    Double2 allPassOut;
  };

  // The state is advanced in place; r is the stage's coefficient, widened.
  State stage(double lambda, Double2& allPassIn, Double2& allPassOut, Double2 r) {
    const State updated = {b, widePair(singlePair((b - allPassOut) * lambda + allPassIn))};
    allPassIn = updated.allPassIn;
    allPassOut = updated.allPassOut;
    lastAllPassOut = updated.allPassOut[0];
    b = widePair(singlePair(updated.allPassOut - e * r));
    e = widePair(singlePair(e - updated.allPassOut * r));
    return updated;
  }
};

// Audio thread, instance lock held. Runs a pending update pass now; the state
// is then that after the last synthesised sample. (formant_synthesis.cpp)
void settleFormantSynthesis(CorrectionEngine& engine);

// Audio thread: the synthesis state back to its setup value, after it stopped
// being finite; nothing pending. (formant_synthesis.cpp)
void clearSynthesisState(CorrectionEngine& engine);

TONEQUIVER_ENGINE_CODE_END
}  // namespace tonequiver
