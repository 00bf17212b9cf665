// The formant synthesis' two evaluation passes G(0) and G(1), shared by the
// synthesis and by the analysis, which runs them early (see
// formant_analysis.cpp). Both passes read the synthesis state and the
// coefficients of one history column; they change nothing but the scratch
// terms.
//
// Arithmetic, exact to the formulas in double rounded to single: the r·c terms
// and e's updates are single operations on two floats, which equal the double
// result rounded to single (53 ≥ 2·24 + 2 bits make the double rounding
// innocuous), so they are done in single precision; b needs two operations and
// stays in double.
#pragma once

#include <cstdint>

#include "correction_engine.h"

namespace tonequiver {

// Stages the evaluation passes' scratch can hold; setup always gives 7.
inline constexpr uint32_t kMaxFormantStages = 16;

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

}  // namespace tonequiver
