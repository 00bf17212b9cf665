/*
 * Inverts the warped lattice, whose output feeds back into itself within the same sample. As the
 * stages are linear, one pass with output 0 and one with output 1 suffice to solve for it and to
 * update the states. A one-pole filter and a mute gain follow.
 */
#include "formant_synthesis_reference.h"

#include <vector>

namespace tonequiver {

float straightforwardSynthesis(CorrectionEngine& en, float shiftedSample, uint32_t j) {
  const double lambda = static_cast<double>(en.synthesis.synthLambda);
  const uint32_t order = en.formantOrder;
  std::vector<double> b0(order), c0(order), b1(order), c1(order), r(order);
  for (uint32_t k = 0; k < order; ++k) r[k] = static_cast<double>(en.fcoefHistory[k][j]);
  // The zero-input pass enters with b = e = 0, which its first stage spells out.
  double b = 0.0, e = 0.0, sum0 = 0.0;
  for (uint32_t k = 0; k < order; ++k) {
    const double q = en.synthesis.frbState[k] - lambda * en.synthesis.frcState[k];
    b0[k] = b;
    // Adding 0.0 to a q of -0.0 would give +0.0, a different bit pattern.
    c0[k] = k == 0 ? q : lambda * b + q;
    const double t = r[k] * c0[k];
    b = k == 0 ? c0[k] : c0[k] - r[k] * e;
    e = k == 0 ? -t : e - t;
    sum0 = k == 0 ? t : sum0 + t;
  }
  b = 1.0;
  e = 1.0;
  double sum1 = 0.0;
  for (uint32_t k = 0; k < order; ++k) {
    b1[k] = b;
    c1[k] = lambda * b;
    const double t = r[k] * c1[k];
    b = c1[k] - r[k] * e;
    e = e - t;
    sum1 = k == 0 ? t : sum1 + t;
  }
  const double den = 1.0 - sum1;
  // With sum0 0.2, sum1 0.5 and sample 0.3, v is 0.5 * 2 = 1.
  const double v = den == 0.0 ? 0.0 : (static_cast<double>(shiftedSample) + sum0) * (1.0 / den);
  for (uint32_t k = 0; k < order; ++k) {
    en.synthesis.frbState[k] = b0[k] + v * b1[k];
    en.synthesis.frcState[k] = c0[k] + v * c1[k];
  }
  float y = static_cast<float>(v + static_cast<double>(en.synthesis.flpAlpha) *
                                       static_cast<double>(en.synthesis.flpState));
  en.synthesis.flpState = y;
  // The gain is 0 up to a mute of 0.5, then rises to 1: 0.75 gives 0.5. The filter state above
  // stays unmuted.
  if (en.synthesis.formantMute > 0.5f) {
    y = static_cast<float>(static_cast<double>(y) *
                           (static_cast<double>(en.synthesis.formantMute) - 0.5) * 2.0);
  } else {
    y = 0.0f;
  }
  const double mu = static_cast<double>(en.synthesis.formantMuteAlpha);
  en.synthesis.formantMute =
      static_cast<float>((1.0 - mu) + mu * static_cast<double>(en.synthesis.formantMute));
  return y;
}

}  // namespace tonequiver
