// Formant analysis: whitens the input before the pitch shift.
//
// Each sample is pre-emphasised by a first difference and run through an
// adaptive lattice of formantOrder stages whose unit delays are first-order
// all-pass sections with the coefficient warpLambda, so the lattice works on a
// frequency-warped scale. Every stage re-estimates its reflection coefficient
// from smoothed power and cross terms at every sample; the coefficients are
// kept per input slot in fcoefHistory, where the synthesis finds them again at
// the matching delay.
//
// Every formula is evaluated in double and rounded to single where it is
// stored, and the results are bit-exact. Each stage of a sample needs the
// signals of the stage before; what does not is computed first, apart from
// them, which changes no value and makes the sample cheaper (the driver runs
// the same stages as a pipeline, formant_pipeline.h). The divisor
// of the coefficient estimate is known early, so the division becomes a
// product with its reciprocal, checked to round exactly as the quotient would
// (rounded_quotient.h). Two exact identities are used: a product of two
// floats is exact in double, hence e·c·ᾱ = (e·ᾱ)·c and e·e·ᾱ = (e·ᾱ)·e with a
// single rounding either way, and the difference of two floats rounded to
// double and then to single equals the single-precision difference
// (53 ≥ 2·24 + 2 bits make the double rounding innocuous).
//
// Overflow and non-finite values: a loud enough input (a first difference
// beyond about 1.6e20) overflows the power and cross terms, and a non-finite
// term would otherwise stay in the smoothed state for good. A non-finite term
// anywhere in the lattice either reaches the residual as NaN or Inf or is a
// power term (a finite cross term divided by an infinite power gives 0), so one
// test per sample on the sum of the powers and the residual finds it; the
// state is then cleared back to its setup value and the sample whitens to 0.

#include <cmath>

#include "formant_estimate.h"
#include "rounded_quotient.h"
#include "stages.h"

namespace tonequiver {
TONEQUIVER_OPEN_LEVEL_NAMESPACE
namespace {

// Rare path: puts the lattice back to its setup state and replaces the
// coefficients just stored for this slot, so the synthesis never reads them.
void clearAnalysisState(CorrectionEngine& engine, uint32_t writeIndex) {
  for (uint32_t k = 0; k < engine.formantOrder; ++k) {
    engine.analysis.fsigPower[k] = 0.0f;
    engine.analysis.fkCross[k] = 0.0f;
    engine.analysis.fsmoothCoef[k] = 0.0f;
    engine.analysis.fbState[k] = 0.0f;
    engine.analysis.fcState[k] = 0.0f;
    engine.fcoefHistory[k][writeIndex] = 0.0f;
  }
  // The driver never passes a non-finite sample; a direct caller might.
  if (!std::isfinite(engine.analysis.fhpPrev)) engine.analysis.fhpPrev = 0.0f;
}

// The pitch the hop just analysed detected, in hertz; 0 when it is unvoiced
// (noise, breath, a consonant: no harmonics to avoid).
double voicedPitch(const CorrectionEngine& engine) {
  if (!(engine.confidence >= engine.voicedThreshold)) return 0.0;
  return static_cast<double>(engine.refA) * std::exp2(static_cast<double>(engine.inPitch) / 12.0);
}

// The margin for the hop just analysed (formant_estimate.h): that of the
// detected pitch when the hop is voiced; an unvoiced hop keeps the plain
// estimate.
double marginForPitch(const CorrectionEngine& engine) {
  if (!(engine.confidence >= engine.voicedThreshold)) return kUnvoicedMargin;
  const double octaves = std::log2(static_cast<double>(engine.refA) / kLowMarginPitch) +
                         static_cast<double>(engine.inPitch) / 12.0;
  const double t = octaves / std::log2(kHighMarginPitch / kLowMarginPitch);
  if (!(t > 0.0)) return kLowMargin;
  if (t >= 1.0) return kHighMargin;
  return kLowMargin + (kHighMargin - kLowMargin) * t;
}

// The smoothing factor that forgets to -60 dB at perSecond (the setup's
// rounding: the exponent and the factor single precision).
float forgettingFactor(const CorrectionEngine& engine, double perSecond) {
  const float exponent = static_cast<float>(perSecond / static_cast<double>(engine.engineRate));
  return static_cast<float>(std::pow(static_cast<double>(0.001f), static_cast<double>(exponent)));
}

// A smoothing factor and 1 minus it rounded to single, for the next hop to
// hand on.
void setFactorNext(double& factor, double& complement, float alpha) {
  factor = static_cast<double>(alpha);
  complement = static_cast<double>(static_cast<float>(1.0 - static_cast<double>(alpha)));
}

// The power and cross terms' smoothing for the hop just analysed
// (formant_estimate.h): they forget to -60 dB over kPowerWindowPeriods of the
// detected pitch, or over the setup's 12.5 ms when that is shorter (a lower
// voice, an unvoiced hop).
float powerAlphaForPitch(const CorrectionEngine& engine, double pitch) {
  const double perSecond = pitch / kPowerWindowPeriods;
  if (!(perSecond > kPowerForgetPerSecond)) return engine.analysis.formantAlpha;
  return forgettingFactor(engine, perSecond);
}

void setPowerAlphaNext(CorrectionEngine& engine, float alpha) {
  setFactorNext(engine.analysis.formantPowerAlphaNext,
                engine.analysis.formantPowerAlphaComplementNext, alpha);
}

// The coefficients' smoothing for the hop just analysed (formant_estimate.h):
// a voiced hop at or below kLowMarginPitch smooths them over
// kLowVoiceCoefForgetPerSecond; every other hop keeps the setup's factor.
float coefAlphaForPitch(const CorrectionEngine& engine, double pitch) {
  if (!(pitch > 0.0 && pitch <= kLowMarginPitch)) return engine.analysis.formantCoefAlpha;
  return forgettingFactor(engine, kLowVoiceCoefForgetPerSecond);
}

void setCoefAlphaNext(CorrectionEngine& engine, float alpha) {
  setFactorNext(engine.analysis.formantCoefSmoothingNext,
                engine.analysis.formantCoefSmoothingComplementNext, alpha);
}

// The regulariser for the hop just heard (formant_estimate.h): a share of the
// square of the first difference's recent peak, above a floor.
double regulariserForLevel(const CorrectionEngine& engine) {
  const double peak = static_cast<double>(engine.guards.recentDifferencePeak.value());
  return kRegulariserShare * (peak * peak) + kRegulariserFloor;
}

}  // namespace

// Setup: nothing heard yet, the plain estimate.
void setupFormantMargin(CorrectionEngine& engine) {
  engine.analysis.formantMargin = kUnvoicedMargin;
  engine.analysis.formantMarginNext = kUnvoicedMargin;
  engine.analysis.formantRegulariser = kRegulariserFloor;
  engine.analysis.formantRegulariserNext = kRegulariserFloor;
  engine.levelGainCeiling = kLevelGainCeiling;
  setPowerAlphaNext(engine, engine.analysis.formantAlpha);
  engine.analysis.formantPowerAlpha = engine.analysis.formantPowerAlphaNext;
  engine.analysis.formantPowerAlphaComplement = engine.analysis.formantPowerAlphaComplementNext;
  setCoefAlphaNext(engine, engine.analysis.formantCoefAlpha);
  engine.analysis.formantCoefSmoothing = engine.analysis.formantCoefSmoothingNext;
  engine.analysis.formantCoefSmoothingComplement =
      engine.analysis.formantCoefSmoothingComplementNext;
}

// Audio thread, instance lock held: per hop. The samples after this hop keep
// the margin the previous hop found, so the analysis, which the driver runs a
// few samples ahead, always knows the margin of a sample before the hop that
// precedes it has run.
void updateFormantMargin(CorrectionEngine& engine) {
  engine.analysis.formantMargin = engine.analysis.formantMarginNext;
  engine.analysis.formantRegulariser = engine.analysis.formantRegulariserNext;
  engine.analysis.formantPowerAlpha = engine.analysis.formantPowerAlphaNext;
  engine.analysis.formantPowerAlphaComplement = engine.analysis.formantPowerAlphaComplementNext;
  engine.analysis.formantCoefSmoothing = engine.analysis.formantCoefSmoothingNext;
  engine.analysis.formantCoefSmoothingComplement =
      engine.analysis.formantCoefSmoothingComplementNext;
  engine.analysis.formantMarginNext = marginForPitch(engine);
  // The voice the margin now applies to loses level under a moved pitch.
  engine.levelGainCeiling =
      engine.analysis.formantMargin > kLowMargin ? kHighVoiceLevelGainCeiling : kLevelGainCeiling;
  engine.analysis.formantRegulariserNext = regulariserForLevel(engine);
  const double pitch = voicedPitch(engine);
  setPowerAlphaNext(engine, powerAlphaForPitch(engine, pitch));
  setCoefAlphaNext(engine, coefAlphaForPitch(engine, pitch));
}

// Audio thread, instance lock held: once per sample while formant correction is on.
float analyseFormants(CorrectionEngine& engine, float inSample, uint32_t writeIndex) {
  const double alpha = engine.analysis.formantPowerAlpha;
  const double alphaComplement = engine.analysis.formantPowerAlphaComplement;
  const double coefAlpha = engine.analysis.formantCoefSmoothing;
  const double coefAlphaComplement = engine.analysis.formantCoefSmoothingComplement;
  const double margin = engine.analysis.formantMargin;
  const double regulariser = engine.analysis.formantRegulariser;
  const double lambda = static_cast<double>(engine.warpLambda);
  float* const power = engine.analysis.fsigPower.get();
  float* const cross = engine.analysis.fkCross.get();
  float* const smoothCoef = engine.analysis.fsmoothCoef.get();
  float* const allPassIn = engine.analysis.fbState.get();
  float* const allPassOut = engine.analysis.fcState.get();
  const FloatArray* const history = engine.fcoefHistory.get();
  const uint32_t order = engine.formantOrder;

  // First difference; equal to the double difference rounded to single.
  const float difference = inSample - engine.analysis.fhpPrev;
  engine.analysis.fhpPrev = inSample;

  // e and b hold single-precision values; they are kept widened because every
  // use of them is in double.
  double e = static_cast<double>(difference);
  double b = e;
  double powerSum = 0.0;
  for (uint32_t k = 0; k < order; ++k) {
    // Everything that depends only on the stage's old state or on e is
    // computed first: it needs nothing of c and r.
    const double oldPower = static_cast<double>(power[k]) * alpha;
    const double oldCross = static_cast<double>(cross[k]) * alpha;
    const double oldCoef = static_cast<double>(smoothCoef[k]) * coefAlpha;
    const double eScaled = e * alphaComplement;

    const float p = static_cast<float>(eScaled * e + oldPower);
    const double denominator = static_cast<double>(p) * margin + regulariser;
    // Known before the cross term: its reciprocal is taken now, and the
    // coefficient becomes a product (rounded_quotient.h).
    const double reciprocal = 1.0 / denominator;

    const float c = static_cast<float>((b - static_cast<double>(allPassOut[k])) * lambda +
                                       static_cast<double>(allPassIn[k]));
    allPassOut[k] = c;
    allPassIn[k] = static_cast<float>(b);
    const double cw = static_cast<double>(c);

    const float kc = static_cast<float>(eScaled * cw + oldCross);
    const float raw = roundedQuotient(static_cast<double>(kc), denominator, reciprocal);
    const float r = static_cast<float>(static_cast<double>(raw) * coefAlphaComplement + oldCoef);

    power[k] = p;
    cross[k] = kc;
    smoothCoef[k] = r;
    history[k][writeIndex] = r;
    powerSum += static_cast<double>(p);

    const double rw = static_cast<double>(r);
    const float nextB = static_cast<float>(cw - rw * e);
    const float nextE = static_cast<float>(e - rw * cw);
    b = static_cast<double>(nextB);
    e = static_cast<double>(nextE);
  }

  // Finite floats cannot overflow a double sum of this length.
  if (!std::isfinite(powerSum + e)) {
    clearAnalysisState(engine, writeIndex);
    return 0.0f;
  }
  return static_cast<float>(e);
}

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
