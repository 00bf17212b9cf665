/*
 * Passes one sample through a first difference and then a lattice of warped stages, each of which
 * estimates a coefficient from running powers and removes what it predicts. The filter state lives
 * in the engine, so calls must follow the signal sample by sample.
 */
#include "formant_analysis_reference.h"

namespace tonequiver {

double complementOf(float alpha) {
  return static_cast<double>(static_cast<float>(1.0 - static_cast<double>(alpha)));
}

float straightforwardAnalysis(CorrectionEngine& en, float inSample, uint32_t writeIndex) {
  const double alpha = en.analysis.formantPowerAlpha;
  const double alphaComplement = complementOf(static_cast<float>(en.analysis.formantPowerAlpha));
  const double coefAlpha = en.analysis.formantCoefSmoothing;
  const double coefAlphaComplement =
      complementOf(static_cast<float>(en.analysis.formantCoefSmoothing));
  const double lambda = static_cast<double>(en.warpLambda);
  float e =
      static_cast<float>(static_cast<double>(inSample) - static_cast<double>(en.analysis.fhpPrev));
  en.analysis.fhpPrev = inSample;
  float b = e;
  for (uint32_t k = 0; k < en.formantOrder; ++k) {
    const double ew = static_cast<double>(e);
    en.analysis.fsigPower[k] = static_cast<float>(
        ew * ew * alphaComplement + static_cast<double>(en.analysis.fsigPower[k]) * alpha);
    // An all-pass step on last sample's states, so both are read before being overwritten below.
    // With lambda 0 it is a plain one-sample delay.
    const float c = static_cast<float>(
        (static_cast<double>(b) - static_cast<double>(en.analysis.fcState[k])) * lambda +
        static_cast<double>(en.analysis.fbState[k]));
    en.analysis.fcState[k] = c;
    en.analysis.fbState[k] = b;
    const double cw = static_cast<double>(c);
    en.analysis.fkCross[k] = static_cast<float>(
        ew * cw * alphaComplement + static_cast<double>(en.analysis.fkCross[k]) * alpha);
    // With zero power only the regulariser is left in the divisor.
    float r = static_cast<float>(
        static_cast<double>(en.analysis.fkCross[k]) /
        (static_cast<double>(en.analysis.fsigPower[k]) * en.analysis.formantMargin +
         en.analysis.formantRegulariser));
    r = static_cast<float>(static_cast<double>(r) * coefAlphaComplement +
                           static_cast<double>(en.analysis.fsmoothCoef[k]) * coefAlpha);
    en.analysis.fsmoothCoef[k] = r;
    // The smoothed coefficient is both stored and used below, so the history holds what actually
    // filtered the sample.
    en.fcoefHistory[k][writeIndex] = r;
    const double rw = static_cast<double>(r);
    // Both outputs need the old e: with ew 1, cw 0.5 and r 0.4, b becomes 0.1 and e 0.8.
    const float nextB = static_cast<float>(cw - rw * ew);
    e = static_cast<float>(ew - rw * cw);
    b = nextB;
  }
  return e;
}

}  // namespace tonequiver
