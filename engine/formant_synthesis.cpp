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
// stored, bit-exactly. The update pass with a sample's v is left pending and
// runs at the next call, stage by stage beside that call's evaluation passes
// (formant_carry.h explains).
//
// The guards that keep the result to the dry input's level and low end, and
// restart a synthesis that runs away, follow this stage (synthesis_guards.cpp).
//
// Non-finite values: a shifted sample or a state that overflows would stay in
// the lattice and the integrator for good. A non-finite v or integrator output
// is caught here, a non-finite all-pass output by the update pass; either
// clears the synthesis state back to its setup value, and a sample caught here
// comes out as 0.

#include <algorithm>
#include <cmath>

#include "formant_carry.h"
#include "single_math.h"
#include "stages.h"

namespace tonequiver {
TONEQUIVER_ENGINE_CODE_BEGIN

// Audio thread: rare path.
void clearSynthesisState(CorrectionEngine& engine) {
  for (uint32_t k = 0; k < engine.formantOrder; ++k) {
    engine.frbState[k] = 0.0f;
    engine.frcState[k] = 0.0f;
    engine.ftvec[k] = 0.0f;
  }
  engine.flpState = 0.0f;
  engine.synthesisUpdatePending = false;
  engine.nextPassesReady = false;
}

// Audio thread, instance lock held.
void settleFormantSynthesis(CorrectionEngine& engine) {
  if (!engine.synthesisUpdatePending) return;
  engine.synthesisUpdatePending = false;
  UpdatePass pass(engine.pendingV);
  const double lambda = static_cast<double>(engine.pendingLambda);
  for (uint32_t k = 0; k < engine.formantOrder; ++k) {
    pass.stage(lambda, engine.frbState[k].lanes, engine.frcState[k].lanes,
               engine.pendingCoefficients[k].lanes);
  }
  if (!std::isfinite(pass.lastAllPassOut)) clearSynthesisState(engine);
}

// Audio thread, instance lock held: block start.
void prepareFormantSynthesis(CorrectionEngine& engine) {
  // The exponent is rounded to single and the power taken in single.
  const float p =
      powSingle(2.0f, static_cast<float>(static_cast<double>(engine.paramFormantWarp) / 2.0));
  const double lambda = static_cast<double>(engine.warpLambda);
  const float u = static_cast<float>(static_cast<double>(p) * (lambda + 1.0) / (1.0 - lambda));
  const double uw = static_cast<double>(u);
  engine.synthLambda = static_cast<float>((uw - 1.0) / (uw + 1.0));
}

namespace {

// The evaluation passes G(0) and G(1) on the current state of `order` stages,
// with a pending update pass run beside them, stage by stage: stage k of the
// passes needs only stage k of the updated state, so the two chains overlap.
// Returns g1 and g0 in the lanes of a pair; ftvec holds G(1)'s terms, and
// pendingCoefficients the column at delayedIndex, for the update pass that
// follows.
// kFixedOrder is the order when it is known at compile time (0: it is not).
template <uint32_t kFixedOrder>
FloatPair evaluateFormantLattice(CorrectionEngine& engine, uint32_t delayedIndex, uint32_t order) {
  const double lambda = static_cast<double>(engine.synthLambda);
  const FloatArray* const history = engine.fcoefHistory.get();
  SingleInPair* const allPassIn = engine.frbState.get();
  SingleInPair* const allPassOut = engine.frcState.get();
  SingleInPair* const coefficients = engine.pendingCoefficients.get();
  float* const termsAtOne = engine.ftvec.get();
  FloatPair terms[kMaxFormantStages];
  EvaluationPasses passes;
  const auto evaluationStage = [&](uint32_t k, Double2 in, Double2 out) {
    const FloatPair r = inEveryLane(history[k][delayedIndex]);
    const Double2 rw = widePair(r);
    coefficients[k].lanes = rw;
    terms[k] = passes.stage(lambda, in, out, r, rw);
    termsAtOne[k] = terms[k][kLaneAtOne];
  };
  bool evaluated = false;
  if (engine.synthesisUpdatePending) {
    engine.synthesisUpdatePending = false;
    UpdatePass update(engine.pendingV);
    const double updateLambda = static_cast<double>(engine.pendingLambda);
    forEachStage<kFixedOrder>(order, [&](uint32_t k) {
      // The updated state goes straight on to the passes, not through memory;
      // the pass reads this stage's coefficient before the passes replace it.
      const UpdatePass::State updated = update.stage(updateLambda, allPassIn[k].lanes,
                                                     allPassOut[k].lanes, coefficients[k].lanes);
      evaluationStage(k, updated.allPassIn, updated.allPassOut);
    });
    // Rare path: a non-finite state is cleared, and the passes run again on it.
    evaluated = std::isfinite(update.lastAllPassOut);
    if (!evaluated) clearSynthesisState(engine);
  }
  if (!evaluated) {
    passes = EvaluationPasses();
    forEachStage<kFixedOrder>(
        order, [&](uint32_t k) { evaluationStage(k, allPassIn[k].lanes, allPassOut[k].lanes); });
  }
  return passes.results<kFixedOrder>(order, terms);
}

// The evaluation passes for the sample at delayedIndex, with any pending
// update pass. Setup always gives the order the lattice is written out for.
FloatPair evaluatePasses(CorrectionEngine& engine, uint32_t delayedIndex) {
  if (engine.formantOrder == kPipelinedFormantOrder) {
    return evaluateFormantLattice<kPipelinedFormantOrder>(engine, delayedIndex,
                                                          kPipelinedFormantOrder);
  }
  return evaluateFormantLattice<0>(engine, delayedIndex,
                                   std::min(engine.formantOrder, kMaxFormantStages));
}

// The synthesis of one sample, with its passes if they were run ahead; when
// `evaluateNext`, the next sample's passes run as soon as v is known
// (formant_carry.h says why that is the same). Passes run ahead exist only
// within a block, for the sample the driver synthesises next.
float synthesise(CorrectionEngine& engine, float shiftedSample, uint32_t delayedIndex,
                 bool evaluateNext) {
  FloatPair g;
  if (engine.nextPassesReady) {
    g = engine.nextPasses;
    engine.nextPassesReady = false;
  } else {
    g = evaluatePasses(engine, delayedIndex);
  }
  // Both results widened at once.
  const Double2 gw = widePair(g);
  const double g1 = gw[kLaneAtOne];
  const double g0 = gw[kLaneAtZero];

  const float s2 = static_cast<float>(2.0 * static_cast<double>(shiftedSample));
  const float den = static_cast<float>((1.0 - g1) + g0);
  float v = 0.0f;
  if (den != 0.0f) {
    v = static_cast<float>((static_cast<double>(s2) + g0) / static_cast<double>(den));
  }

  // De-emphasis: the leaky integrator that undoes the analysis' first difference.
  float y = static_cast<float>(static_cast<double>(v) + static_cast<double>(engine.flpAlpha) *
                                                            static_cast<double>(engine.flpState));
  if (std::isfinite(y)) {
    // The update pass with v runs with the next evaluation passes
    // (formant_carry.h).
    engine.synthesisUpdatePending = true;
    engine.pendingV = v;
    engine.pendingLambda = engine.synthLambda;
    engine.synthesisV = v;
  } else {
    // v or the integrator is not finite: nothing of it may stay.
    clearSynthesisState(engine);
    engine.synthesisV = 0.0f;
    y = 0.0f;
  }
  if (evaluateNext) {
    engine.nextPasses = evaluatePasses(engine, (delayedIndex + 1) & (engine.bufSize - 1));
    engine.nextPassesReady = true;
  }
  engine.flpState = y;

  // Fade after switching on: silent up to a state of 0.5, then rising to 1.
  // (mute − 0.5)·2 is exact, so the product is the one rounding of y·(mute − 0.5)·2.
  const float mute = engine.formantMute;
  // An open fade stays open, and the formulas say so exactly: (1 − μ) + μ·1
  // lies within 2^-52 of 1 for any μ in [0, 1] and rounds to 1, and
  // y·((1 − 0.5)·2) is y.
  if (mute == 1.0f) return y;
  const float corrected = mute > 0.5f ? y * ((mute - 0.5f) * 2.0f) : 0.0f;
  const double mu = static_cast<double>(engine.formantMuteAlpha);
  engine.formantMute = static_cast<float>((1.0 - mu) + mu * static_cast<double>(mute));
  return corrected;
}

}  // namespace

// Audio thread, instance lock held: once per sample while formant correction is on.
float synthesiseFormants(CorrectionEngine& engine, float shiftedSample, uint32_t delayedIndex) {
  return synthesise(engine, shiftedSample, delayedIndex, false);
}

// Audio thread, instance lock held: once per sample of a block while formant
// correction is on.
float synthesiseFormantsAhead(CorrectionEngine& engine, float shiftedSample, uint32_t delayedIndex,
                              bool nextInBlock) {
  // A damped synthesis scales its state and v between v and the update pass.
  const bool evaluateNext = nextInBlock && engine.synthesisDampedSamples == 0;
  return synthesise(engine, shiftedSample, delayedIndex, evaluateNext);
}

TONEQUIVER_ENGINE_CODE_END
}  // namespace tonequiver
