// Formant synthesis: puts the input's spectral envelope back onto the shifted
// residual.
//
// The synthesis lattice is the analysis lattice run backwards, with the
// coefficients stored for the input slot at delayedIndex and all-pass sections
// whose coefficient "Formant warp" can move. Every all-pass section has a
// direct path, so the inverse cannot be taken stage by stage; but with the
// state fixed the lattice is affine in its input, G(v) = −v + 2·Σ r_k·c_k(v).
// A zero-input pass on the state and a response pass on the coefficients fix
// that map; the input v whose residual is the shifted sample follows from one
// multiplication by a reciprocal, and the state advances with it by one
// multiply-add per value. A leaky integrator undoes the analysis' first
// difference, and a fade protects the moments after the correction is
// switched on.
//
// The lattice runs in double, and the next sample's passes run as soon as a
// sample's v is known (synthesis_lattice.h gives the exact order of operations).
// The de-emphasis output is rounded to single, as every stored sample is.
//
// The guards that keep the result to the dry input's level and low end, and
// restart a synthesis that runs away, follow this stage (synthesis_guards.cpp).
//
// Non-finite values: a shifted sample or a state that overflows would stay in
// the lattice and the integrator for good. A non-finite v or integrator output
// is caught here and clears the synthesis state back to its setup value, and
// the sample comes out as 0; a non-finite state shows in the next zero-input
// sum, which is checked before it is used: the state is cleared and the
// passes run again on it.

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "float_lanes.h"
#include "single_math.h"
#include "stages.h"
#include "synthesis_lattice.h"

namespace tonequiver {
TONEQUIVER_OPEN_LEVEL_NAMESPACE

// Audio thread: rare path.
void clearSynthesisState(CorrectionEngine& engine) {
  for (uint32_t k = 0; k < engine.formantOrder; ++k) {
    engine.synthesis.frbState[k] = 0.0;
    engine.synthesis.frcState[k] = 0.0;
  }
  engine.synthesis.flpState = 0.0f;
  engine.synthesis.synthesisPassesReady = false;
}

// Audio thread, instance lock held: block start.
void prepareFormantSynthesis(CorrectionEngine& engine) {
  // The coefficient follows "Formant warp" and warpLambda alone, so it is
  // taken again only when one of them has changed: a host that sends blocks
  // of a few samples would otherwise pay a power per block.
  const bool same = engine.synthesis.synthLambdaTaken &&
                    std::bit_cast<uint32_t>(engine.paramFormantWarp) ==
                        std::bit_cast<uint32_t>(engine.synthesis.synthLambdaWarp) &&
                    std::bit_cast<uint32_t>(engine.warpLambda) ==
                        std::bit_cast<uint32_t>(engine.synthesis.synthLambdaAnalysis);
  if (same) return;
  // Passes run ahead with the previous coefficient run again with this one;
  // the state they advanced is right whatever the coefficient.
  engine.synthesis.synthesisPassesReady = false;
  engine.synthesis.synthLambdaTaken = true;
  engine.synthesis.synthLambdaWarp = engine.paramFormantWarp;
  engine.synthesis.synthLambdaAnalysis = engine.warpLambda;
  // The exponent is rounded to single and the power taken in single.
  const float p =
      powSingle(2.0f, static_cast<float>(static_cast<double>(engine.paramFormantWarp) / 2.0));
  const double lambda = static_cast<double>(engine.warpLambda);
  const float u = static_cast<float>(static_cast<double>(p) * (lambda + 1.0) / (1.0 - lambda));
  const double uw = static_cast<double>(u);
  engine.synthesis.synthLambda = static_cast<float>((uw - 1.0) / (uw + 1.0));
}

namespace {

// The running values of both passes from one stage to the next
// (synthesis_lattice.h): 0 the zero-input pass, 1 the response pass.
struct PassValues {
  double b0 = 0.0, e0 = 0.0, sum0 = 0.0;
  double b1 = 1.0, e1 = 1.0, sum1 = 0.0;
};

// Whether the update keeps each stage's new state in registers rather than
// reading it back from the state it was stored to. Both give the same values;
// with three-operand instructions (the wide paths) the registers are faster,
// on the plain path the copies they take cost more than the reloads
// (bench/stage_cycles).
#if defined(__AVX__)
constexpr bool kUpdateInRegisters = true;
#else
constexpr bool kUpdateInRegisters = false;
#endif

// One stage of both passes, kFirst for stage 0, where the zero-input pass
// enters with b = e = 0; when kUpdate, the stage's state is first advanced
// with v from the passes run before.
template <bool kFirst, bool kUpdate>
TONEQUIVER_LANES_INLINE void passStage(PassValues& p, double lambda, double r, double v,
                                       double& allPassIn, double& allPassOut,
                                       SynthesisStage& stage) {
  double in = 0.0;
  double out = 0.0;
  if constexpr (kUpdate && kUpdateInRegisters) {
    // The stage's values are read once and the new state kept in registers:
    // a store to the state could otherwise alias them and force reloads.
    const double responseIn = stage.responseIn;
    in = stage.zeroIn + v * responseIn;
    out = stage.zeroOut + v * (lambda * responseIn);
    allPassIn = in;
    allPassOut = out;
  } else {
    if constexpr (kUpdate) {
      allPassIn = stage.zeroIn + v * stage.responseIn;
      allPassOut = stage.zeroOut + v * (lambda * stage.responseIn);
    }
    in = allPassIn;
    out = allPassOut;
  }
  const double q = in - lambda * out;
  const double c1 = lambda * p.b1;
  const double t1 = r * c1;
  stage.responseIn = p.b1;
  p.b1 = c1 - r * p.e1;
  p.e1 = p.e1 - t1;
  if constexpr (kFirst) {
    const double t0 = r * q;
    stage.zeroIn = 0.0;
    stage.zeroOut = q;
    p.b0 = q;
    p.e0 = -t0;
    p.sum0 = t0;
    p.sum1 = t1;
  } else {
    const double c0 = lambda * p.b0 + q;
    const double t0 = r * c0;
    stage.zeroIn = p.b0;
    stage.zeroOut = c0;
    p.b0 = c0 - r * p.e0;
    p.e0 = p.e0 - t0;
    p.sum0 = p.sum0 + t0;
    p.sum1 = p.sum1 + t1;
  }
}

// Zero-input and response passes over the stages (synthesis_lattice.h), for the
// coefficient column at delayedIndex on the current state; when kUpdate,
// each stage's state is first advanced with v from the passes run before.
// kFixedOrder is the order when it is known at compile time (0: it is not).
template <uint32_t kFixedOrder, bool kUpdate>
void runPasses(CorrectionEngine& engine, uint32_t delayedIndex, uint32_t order, double v) {
  const double lambda = static_cast<double>(engine.synthesis.synthLambda);
  const FloatArray* const history = engine.fcoefHistory.get();
  double* const allPassIn = engine.synthesis.frbState.get();
  double* const allPassOut = engine.synthesis.frcState.get();
  SynthesisStage* const stages = engine.synthesis.synthesisStages.get();
  PassValues p;
  forEachStage<kFixedOrder>(
      order, [&](uint32_t k) __attribute__((always_inline)) {
        const double r = static_cast<double>(history[k][delayedIndex]);
        if (k == 0) {
          passStage<true, kUpdate>(p, lambda, r, v, allPassIn[k], allPassOut[k], stages[k]);
        } else {
          passStage<false, kUpdate>(p, lambda, r, v, allPassIn[k], allPassOut[k], stages[k]);
        }
      });
  const double denominator = 1.0 - p.sum1;
  engine.synthesis.synthesisZeroInput = p.sum0;
  engine.synthesis.synthesisSingular = denominator == 0.0;
  engine.synthesis.synthesisReciprocal = 1.0 / denominator;
}

// The passes for the sample at delayedIndex, with the update by v first when
// `update`. Setup always gives the order the lattice is written out for.
template <bool kUpdate>
void passes(CorrectionEngine& engine, uint32_t delayedIndex, double v) {
  if (engine.formantOrder == kPipelinedFormantOrder) {
    runPasses<kPipelinedFormantOrder, kUpdate>(engine, delayedIndex, kPipelinedFormantOrder, v);
  } else {
    runPasses<0, kUpdate>(engine, delayedIndex, std::min(engine.formantOrder, kMaxFormantStages),
                          v);
  }
}

// 2^64: twelve stages of (1 + 2^64) keep the response pass far below overflow.
constexpr float kRestingCoefficientBound = 18446744073709551616.0f;
constexpr double kSmallestNormal = std::numeric_limits<double>::min();

// Audio thread: the state advanced with v through the passes run for it.
void updateState(CorrectionEngine& engine, double v) {
  const uint32_t order = std::min(engine.formantOrder, kMaxFormantStages);
  const double lambda = static_cast<double>(engine.synthesis.synthLambda);
  for (uint32_t k = 0; k < order; ++k) {
    const SynthesisStage& stage = engine.synthesis.synthesisStages[k];
    engine.synthesis.frbState[k] = stage.zeroIn + v * stage.responseIn;
    engine.synthesis.frcState[k] = stage.zeroOut + v * (lambda * stage.responseIn);
  }
}

// Fade after switching on: silent up to a state of 0.5, then rising to 1.
inline float fadeIn(CorrectionEngine& engine, float y) {
  // (mute − 0.5)·2 is exact, so the product is the one rounding of y·(mute − 0.5)·2.
  const float mute = engine.synthesis.formantMute;
  // An open fade stays open, and the formulas say so exactly: (1 − μ) + μ·1
  // lies within 2^-52 of 1 for any μ in [0, 1] and rounds to 1, and
  // y·((1 − 0.5)·2) is y.
  if (mute == 1.0f) return y;
  const float corrected = mute > 0.5f ? y * ((mute - 0.5f) * 2.0f) : 0.0f;
  const double mu = static_cast<double>(engine.synthesis.formantMuteAlpha);
  engine.synthesis.formantMute = static_cast<float>((1.0 - mu) + mu * static_cast<double>(mute));
  return corrected;
}

// True when every coefficient of the column at delayedIndex lies below 2^64
// in magnitude (a NaN does not). The magnitudes are compared as bits: for
// floats of sign +, infinities and NaNs included, the bits order as the
// magnitudes do and every NaN lies above infinity, so the largest bits
// decide, with no comparison per coefficient. kFixedOrder as for runPasses.
template <uint32_t kFixedOrder>
bool coefficientsBounded(const CorrectionEngine& engine, uint32_t delayedIndex, uint32_t order) {
  const FloatArray* const history = engine.fcoefHistory.get();
  uint32_t largest = 0;
  forEachStage<kFixedOrder>(
      order, [&](uint32_t k) __attribute__((always_inline)) {
        largest =
            std::max(largest, std::bit_cast<uint32_t>(history[k][delayedIndex]) & 0x7fffffffu);
      });
  return largest < std::bit_cast<uint32_t>(kRestingCoefficientBound);
}

// True when every value of the all-pass state is +0. Silence after a voice
// asks this of every sample, so the answer is kept until something may write
// the state again: the state is read once per stretch of rest, not per sample.
bool stateRests(CorrectionEngine& engine, uint32_t order) {
  if (engine.synthesis.synthesisStateAtRest) return true;
  uint64_t stateBits = 0;
  for (uint32_t k = 0; k < order; ++k) {
    stateBits |= std::bit_cast<uint64_t>(engine.synthesis.frbState[k]) |
                 std::bit_cast<uint64_t>(engine.synthesis.frcState[k]);
  }
  engine.synthesis.synthesisStateAtRest = stateBits == 0u;
  return engine.synthesis.synthesisStateAtRest;
}

// True when this sample leaves the lattice at rest: a shifted sample of +0
// on a state of +0 throughout. Every zero-input value is then ±0 and gives
// the state +0 again whatever v; v is ±0 (the sum s + T0 is +0), whose only
// reader squares it; and with coefficients below 2^64 and an all-pass
// coefficient inside (−1, 1) the response pass stays finite, so no product
// of it with v can be a NaN. What remains is the integrator: ±0 + a·y equals
// a·y when that product is +0 or a normal number (a −0, or a subnormal that
// the processor reads as a zero of its sign, is left to the full synthesis).
// `y` receives the integrator's output.
// Out of line, and asked only for a shifted sample of +0: a voice's samples
// pay one comparison for it.
__attribute__((noinline)) bool restsSilent(CorrectionEngine& engine, uint32_t delayedIndex,
                                           float& y) {
  if (!(std::fabs(engine.synthesis.synthLambda) < 1.0f)) return false;
  const uint32_t order = std::min(engine.formantOrder, kMaxFormantStages);
  const bool bounded =
      engine.formantOrder == kPipelinedFormantOrder
          ? coefficientsBounded<kPipelinedFormantOrder>(engine, delayedIndex, order)
          : coefficientsBounded<0>(engine, delayedIndex, order);
  if (!bounded || !stateRests(engine, order)) return false;
  const double decayed = static_cast<double>(engine.synthesis.flpAlpha) *
                         static_cast<double>(engine.synthesis.flpState);
  if (std::bit_cast<uint64_t>(decayed) != 0u && !(std::fabs(decayed) >= kSmallestNormal)) {
    return false;
  }
  y = static_cast<float>(decayed);
  return std::isfinite(y);
}

// The synthesis of one sample, with its passes if they were run ahead; when
// `evaluateNext`, the next sample's passes run as soon as v is known
// (synthesis_lattice.h says why that is the same). Passes run ahead are for
// the sample the driver synthesises next, in this block or the next one.
float synthesise(CorrectionEngine& engine, float shiftedSample, uint32_t delayedIndex,
                 bool evaluateNext) {
  float y = 0.0f;
  if (std::bit_cast<uint32_t>(shiftedSample) == 0u && restsSilent(engine, delayedIndex, y)) {
    engine.synthesis.synthesisPassesReady = false;
    engine.synthesis.synthesisV = 0.0;
    engine.synthesis.flpState = y;
    return fadeIn(engine, y);
  }
  // The full synthesis writes the state.
  engine.synthesis.synthesisStateAtRest = false;
  if (!engine.synthesis.synthesisPassesReady) passes<false>(engine, delayedIndex, 0.0);
  engine.synthesis.synthesisPassesReady = false;
  if (!std::isfinite(engine.synthesis.synthesisZeroInput)) {
    // Rare path: a state that stopped being finite is cleared, and the
    // passes run again on it.
    clearSynthesisState(engine);
    passes<false>(engine, delayedIndex, 0.0);
  }
  const double v =
      engine.synthesis.synthesisSingular
          ? 0.0
          : (static_cast<double>(shiftedSample) + engine.synthesis.synthesisZeroInput) *
                engine.synthesis.synthesisReciprocal;

  // De-emphasis: the leaky integrator that undoes the analysis' first difference.
  y = static_cast<float>(v + static_cast<double>(engine.synthesis.flpAlpha) *
                                 static_cast<double>(engine.synthesis.flpState));
  if (std::isfinite(y)) {
    engine.synthesis.synthesisV = v;
    if (evaluateNext) {
      passes<true>(engine, (delayedIndex + 1) & (engine.bufSize - 1), v);
      engine.synthesis.synthesisPassesReady = true;
    } else {
      updateState(engine, v);
    }
  } else {
    // v or the integrator is not finite: nothing of it may stay.
    clearSynthesisState(engine);
    engine.synthesis.synthesisV = 0.0;
    y = 0.0f;
  }
  engine.synthesis.flpState = y;
  return fadeIn(engine, y);
}

}  // namespace

// Audio thread, instance lock held: once per sample while formant correction is on.
float synthesiseFormants(CorrectionEngine& engine, float shiftedSample, uint32_t delayedIndex) {
  return synthesise(engine, shiftedSample, delayedIndex, false);
}

// Audio thread, instance lock held: once per sample of a block while formant
// correction is on.
float synthesiseFormantsInBlock(CorrectionEngine& engine, float shiftedSample,
                                uint32_t delayedIndex, bool nextInBlock) {
  // The guards scale a damped synthesis' state after its update, before the
  // next sample's passes may read it.
  const bool evaluateNext = nextInBlock && engine.guards.synthesisDampedSamples == 0;
  return synthesise(engine, shiftedSample, delayedIndex, evaluateNext);
}

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
