// Formant synthesis: puts the input's spectral envelope back onto the shifted
// residual.
//
// The synthesis lattice is the analysis lattice run backwards, with the
// coefficients stored for the input slot at delayedIndex and all-pass sections
// whose coefficient "Formant warp" can move. Every all-pass section has a
// direct path, so the inverse cannot be taken stage by stage; but with the
// state fixed the lattice is affine in its input, G(v) = −v + 2·Σ r_k·c_k(v).
// Two evaluation passes, G(0) and G(1), fix that map; the input v whose
// residual is the shifted sample follows from one division, and an update pass
// advances the state with it. A leaky integrator undoes the analysis' first
// difference, and a fade protects the moments after the correction is
// switched on.
//
// Every formula is evaluated in double and rounded to single where it is
// stored, bit-exactly. G(0) and G(1) are independent, so they run interleaved
// in one loop. A single product, sum or difference of two floats rounded to
// double and then to single equals the single-precision operation (53 ≥ 2·24 + 2
// bits make the double rounding innocuous); the evaluation passes' r·c terms
// and their running sums are therefore single-precision operations.
//
// Non-finite values: a shifted sample or a state that overflows would stay in
// the lattice and the integrator for good. Every stored lattice value reaches
// some all-pass output of the update pass, so one test per sample on their sum
// and the integrator output finds it; the synthesis state is then cleared back
// to its setup value and the sample comes out as 0.

#include <algorithm>
#include <bit>
#include <cmath>

#include "formant_evaluation.h"
#include "stages.h"

namespace tonequiver {
namespace {

constexpr uint32_t kNothingPrepared = UINT32_MAX;

// Rare path: the synthesis lattice and the integrator back to their setup state.
void clearSynthesisState(CorrectionEngine& engine) {
  for (uint32_t k = 0; k < engine.formantOrder; ++k) {
    engine.frbState[k] = 0.0f;
    engine.frcState[k] = 0.0f;
    engine.ftvec[k] = 0.0f;
  }
  engine.flpState = 0.0f;
}

}  // namespace

// Audio thread, instance lock held: block start.
void prepareFormantSynthesis(CorrectionEngine& engine) {
  // The exponent is rounded to single and the power taken in single.
  const float p =
      std::pow(2.0f, static_cast<float>(static_cast<double>(engine.paramFormantWarp) / 2.0));
  const double lambda = static_cast<double>(engine.warpLambda);
  const float u = static_cast<float>(static_cast<double>(p) * (lambda + 1.0) / (1.0 - lambda));
  const double uw = static_cast<double>(u);
  engine.synthLambda = static_cast<float>((uw - 1.0) / (uw + 1.0));
  engine.preparedIndex = kNothingPrepared;
}

// Audio thread, instance lock held: once per sample while formant correction is on.
float synthesiseFormants(CorrectionEngine& engine, float shiftedSample, uint32_t delayedIndex) {
  const double lambda = static_cast<double>(engine.synthLambda);
  float* const allPassIn = engine.frbState.get();
  float* const allPassOut = engine.frcState.get();
  float* const terms = engine.ftvec.get();
  const FloatArray* const history = engine.fcoefHistory.get();
  const uint32_t order = std::min(engine.formantOrder, kMaxFormantStages);

  // The evaluation passes G(0) and G(1) on the unchanged state: normally run
  // already by this sample's analysis, else here.
  float g0 = engine.preparedG0;
  float g1 = engine.preparedG1;
  if (engine.preparedIndex != delayedIndex || std::bit_cast<uint32_t>(engine.preparedLambda) !=
                                                  std::bit_cast<uint32_t>(engine.synthLambda)) {
    EvaluationPasses passes;
    for (uint32_t k = 0; k < order; ++k) {
      passes.stage(k, lambda, allPassIn[k], allPassOut[k], history[k][delayedIndex], terms[k]);
    }
    passes.results(order, terms, g0, g1);
  }
  engine.preparedIndex = kNothingPrepared;

  const float s2 = static_cast<float>(2.0 * static_cast<double>(shiftedSample));
  const float den = static_cast<float>((1.0 - static_cast<double>(g1)) + static_cast<double>(g0));
  float v = 0.0f;
  if (den != 0.0f) {
    v = static_cast<float>((static_cast<double>(s2) + static_cast<double>(g0)) /
                           static_cast<double>(den));
  }

  // Update pass: advances the state with v. Its final e is not needed.
  double e = static_cast<double>(v);
  double b = e;
  double allPassSum = 0.0;
  for (uint32_t k = 0; k < order; ++k) {
    const float c = static_cast<float>((b - static_cast<double>(allPassOut[k])) * lambda +
                                       static_cast<double>(allPassIn[k]));
    allPassOut[k] = c;
    allPassIn[k] = static_cast<float>(b);
    allPassSum += static_cast<double>(c);
    const double cw = static_cast<double>(c);
    const double rw = static_cast<double>(history[k][delayedIndex]);
    const float nextB = static_cast<float>(cw - rw * e);
    const float nextE = static_cast<float>(e - rw * cw);
    b = static_cast<double>(nextB);
    e = static_cast<double>(nextE);
  }

  // De-emphasis: the leaky integrator that undoes the analysis' first difference.
  float y = static_cast<float>(static_cast<double>(v) + static_cast<double>(engine.flpAlpha) *
                                                            static_cast<double>(engine.flpState));
  // Finite floats cannot overflow a double sum of this length.
  if (!std::isfinite(allPassSum + static_cast<double>(y))) {
    clearSynthesisState(engine);
    y = 0.0f;
  }
  engine.flpState = y;

  // Fade after switching on: silent up to a state of 0.5, then rising to 1.
  // (mute − 0.5)·2 is exact, so the product is the one rounding of y·(mute − 0.5)·2.
  const float mute = engine.formantMute;
  const float corrected = mute > 0.5f ? y * ((mute - 0.5f) * 2.0f) : 0.0f;
  const double mu = static_cast<double>(engine.formantMuteAlpha);
  engine.formantMute = static_cast<float>((1.0 - mu) + mu * static_cast<double>(mute));
  return corrected;
}

}  // namespace tonequiver
