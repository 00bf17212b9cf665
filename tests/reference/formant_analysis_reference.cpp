#include "formant_analysis_reference.h"

namespace tonequiver {

double complementOf(float alpha) {
  return static_cast<double>(static_cast<float>(1.0 - static_cast<double>(alpha)));
}

float straightforwardAnalysis(CorrectionEngine& en, float inSample, uint32_t writeIndex) {
  const double alpha = en.formantPowerAlpha;
  const double alphaComplement = complementOf(static_cast<float>(en.formantPowerAlpha));
  const double coefAlpha = en.formantCoefSmoothing;
  const double coefAlphaComplement = complementOf(static_cast<float>(en.formantCoefSmoothing));
  const double lambda = static_cast<double>(en.warpLambda);
  float e = static_cast<float>(static_cast<double>(inSample) - static_cast<double>(en.fhpPrev));
  en.fhpPrev = inSample;
  float b = e;
  for (uint32_t k = 0; k < en.formantOrder; ++k) {
    const double ew = static_cast<double>(e);
    en.fsigPower[k] = static_cast<float>(ew * ew * alphaComplement +
                                         static_cast<double>(en.fsigPower[k]) * alpha);
    const float c =
        static_cast<float>((static_cast<double>(b) - static_cast<double>(en.fcState[k])) * lambda +
                           static_cast<double>(en.fbState[k]));
    en.fcState[k] = c;
    en.fbState[k] = b;
    const double cw = static_cast<double>(c);
    en.fkCross[k] =
        static_cast<float>(ew * cw * alphaComplement + static_cast<double>(en.fkCross[k]) * alpha);
    float r = static_cast<float>(
        static_cast<double>(en.fkCross[k]) /
        (static_cast<double>(en.fsigPower[k]) * en.formantMargin + en.formantRegulariser));
    r = static_cast<float>(static_cast<double>(r) * coefAlphaComplement +
                           static_cast<double>(en.fsmoothCoef[k]) * coefAlpha);
    en.fsmoothCoef[k] = r;
    en.fcoefHistory[k][writeIndex] = r;
    const double rw = static_cast<double>(r);
    const float nextB = static_cast<float>(cw - rw * ew);
    e = static_cast<float>(ew - rw * cw);
    b = nextB;
  }
  return e;
}

}  // namespace tonequiver
