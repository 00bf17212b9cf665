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
// While an update is pending, frbState and frcState hold the state before it;
// settleFormantSynthesis brings them up to date. The synthesis state must be
// changed only through the stage calls.
//
// Arithmetic, exact to the formulas in double rounded to single: a single
// product or difference of two floats rounded to double and then to single
// equals the single-precision operation (53 ≥ 2·24 + 2 bits make the double
// rounding innocuous), so the evaluation passes' r·c terms and e updates are
// done in single precision; values that take two operations stay in double.
#pragma once

#include <cstdint>

#include "correction_engine.h"

namespace tonequiver {

// Stages the evaluation passes' scratch can hold; setup always gives 7.
inline constexpr uint32_t kMaxFormantStages = 16;

// The evaluation passes G(0) and G(1), one stage at a time.
struct EvaluationPasses {
  float e0 = 0.0f;
  float e1 = 1.0f;
  double b0 = 0.0;
  double b1 = 1.0;
  float termsAtZero[kMaxFormantStages];

  // One stage of both passes; G(1)'s term goes to `termAtOne`.
  void stage(uint32_t k, double lambda, float allPassIn, float allPassOut, float r,
             float& termAtOne) {
    const double in = static_cast<double>(allPassIn);
    const double out = static_cast<double>(allPassOut);
    const double rw = static_cast<double>(r);
    const double re0 = rw * static_cast<double>(e0);
    const double re1 = rw * static_cast<double>(e1);
    const float c0 = static_cast<float>((b0 - out) * lambda + in);
    const float c1 = static_cast<float>((b1 - out) * lambda + in);
    b0 = static_cast<double>(static_cast<float>(static_cast<double>(c0) - re0));
    b1 = static_cast<double>(static_cast<float>(static_cast<double>(c1) - re1));
    const float t0 = r * c0;
    const float t1 = r * c1;
    termsAtZero[k] = t0;
    termAtOne = t1;
    e0 = e0 - t0;
    e1 = e1 - t1;
  }

  // g = −e, then the terms added from the last stage down to the first.
  void results(uint32_t order, const float* termsAtOne, float& g0, float& g1) const {
    g0 = -e0;
    g1 = -e1;
    for (uint32_t k = order; k-- > 0;) {
      g0 = g0 + termsAtZero[k];
      g1 = g1 + termsAtOne[k];
    }
  }
};

// The update pass: advances the synthesis state with the input v.
struct UpdatePass {
  explicit UpdatePass(float v) : e(static_cast<double>(v)), b(static_cast<double>(v)) {}
  double e;
  double b;
  // The last stage's all-pass output. A non-finite value stored anywhere in
  // the pass reaches it: every b feeds the next c and every c the next b, and
  // no operation of the pass turns Inf or NaN back into a finite number.
  float lastAllPassOut = 0.0f;

  void stage(double lambda, float& allPassIn, float& allPassOut, float r) {
    const float c = static_cast<float>((b - static_cast<double>(allPassOut)) * lambda +
                                       static_cast<double>(allPassIn));
    allPassOut = c;
    allPassIn = static_cast<float>(b);
    lastAllPassOut = c;
    const double cw = static_cast<double>(c);
    const double rw = static_cast<double>(r);
    const float nextB = static_cast<float>(cw - rw * e);
    const float nextE = static_cast<float>(e - rw * cw);
    b = static_cast<double>(nextB);
    e = static_cast<double>(nextE);
  }
};

// Audio thread, instance lock held. Runs a pending update pass now; the state
// is then that after the last synthesised sample. (formant_synthesis.cpp)
void settleFormantSynthesis(CorrectionEngine& engine);

// Audio thread: the synthesis state back to its setup value, after it stopped
// being finite; nothing pending. (formant_synthesis.cpp)
void clearSynthesisState(CorrectionEngine& engine);

}  // namespace tonequiver
