// The formant pipeline's steps (formant_pipeline.h says why the analysis runs
// as a pipeline). Each vector path's block runs its own build of them
// (level_namespace.h), with that build's double lanes (double_lanes.h): the
// sixteen lanes of a step are eight pairs, or two octets on AVX-512. Each
// stage's formula is written once, for one lane or for a vector of lanes, and
// is the per-sample analysis' formula operation for operation: every value in
// double, rounded to single where the analysis stores it, the coefficient a
// true quotient (the per-sample analysis reaches the same quotient through
// its reciprocal, which costs it less).
#include <cstring>
#include <utility>

#include "correction_engine.h"
#include "double_lanes.h"
#include "formant_estimate.h"
#include "formant_pipeline.h"
#include "host_sample.h"

namespace tonequiver {
TONEQUIVER_OPEN_LEVEL_NAMESPACE
namespace {

using lanes::roundedToSingle;
using Lanes = lanes::DoubleLanes;
using Floats = lanes::FloatsOfDoubleLanes;

constexpr uint32_t kLanes = FormantPipeline::kLanes;
constexpr uint32_t kWidth = sizeof(Lanes) / sizeof(double);
constexpr uint32_t kVectors = kLanes / kWidth;
constexpr uint32_t kRing = FormantPipeline::kRing;
constexpr uint32_t kLastStage = kPipelinedFormantOrder - 1;
static_assert(kLanes % kWidth == 0 && kPipelinedFormantOrder < kLanes);

using Coefficients = FormantPipelineConstants;

// One lattice stage on the forward signal e and the backward signal b of a
// sample: updates the stage's state, leaves the stage's outputs in e and b,
// adds the new power to sum and returns the smoothed coefficient.
template <typename L>
TONEQUIVER_LANES_INLINE L stage(L& power, L& cross, L& smoothCoef, L& allPassIn, L& allPassOut,
                                L& e, L& b, L& sum, const L& margin, const L& regulariser,
                                const L& alpha, const L& alphaComplement, const Coefficients& k) {
  const L oldPower = power * alpha;
  const L oldCross = cross * alpha;
  const L oldCoef = smoothCoef * k.coefAlpha;
  // e·e·ᾱ = (e·ᾱ)·e with one rounding either way: a product of two floats is
  // exact in double.
  const L eScaled = e * alphaComplement;
  const L p = roundedToSingle(eScaled * e + oldPower);
  const L denominator = p * margin + regulariser;
  const L c = roundedToSingle((b - allPassOut) * k.lambda + allPassIn);
  allPassOut = c;
  allPassIn = b;
  const L kc = roundedToSingle(eScaled * c + oldCross);
  const L raw = roundedToSingle(kc / denominator);
  const L r = roundedToSingle(raw * k.coefAlphaComplement + oldCoef);
  power = p;
  cross = kc;
  smoothCoef = r;
  sum = sum + p;
  const L nextB = roundedToSingle(c - r * e);
  e = roundedToSingle(e - r * c);
  b = nextB;
  return r;
}

TONEQUIVER_LANES_INLINE Lanes load(const double* row, uint32_t v) {
  Lanes lanes;
  std::memcpy(&lanes, row + v * kWidth, sizeof lanes);
  return lanes;
}
TONEQUIVER_LANES_INLINE void store(double* row, uint32_t v, Lanes lanes) {
  std::memcpy(row + v * kWidth, &lanes, sizeof lanes);
}

// Vector v of a row stored one lane up; a moved row has a spare lane on top.
TONEQUIVER_LANES_INLINE void storeOneLaneUp(double* row, uint32_t v, Lanes lanes) {
  std::memcpy(row + v * kWidth + 1, &lanes, sizeof lanes);
}

// The lanes of `current` moved one up, the top lane of `below` entering lane 0.
template <size_t... I>
TONEQUIVER_LANES_INLINE Lanes movedUp(Lanes below, Lanes current, std::index_sequence<I...>) {
  return __builtin_shufflevector(below, current, (kWidth - 1 + I)...);
}

// Moves every lane of a row one lane up, 0 entering lane 0: what stage k
// handed on enters stage k + 1 at the next step.
TONEQUIVER_LANES_INLINE void shiftUp(double* row) {
  for (uint32_t v = kVectors - 1; v > 0; --v) {
    store(row, v, movedUp(load(row, v - 1), load(row, v), std::make_index_sequence<kWidth>{}));
  }
  store(row, 0, movedUp(Lanes{}, load(row, 0), std::make_index_sequence<kWidth>{}));
}

// What a step hands the driver: the residual of the sample it completed and
// that sample's sum of powers.
struct Completed {
  double residual;
  double powerSum;
};

// What enters lane 0 at step s: sample s's first difference and the
// estimate's margin, regulariser and power smoothing for it.
using Entering = FormantPipelineEntry;

// All stages at once, when every lane holds a sample analysed from the current
// state: the sample entering lane 0 comes in registers, and each vector of
// outputs is stored one lane up, into the lanes the next step reads them from
// (a store, where moving the lanes in registers takes a shuffle per vector).
// The vectors go from the top down, so that a store one lane up only covers
// lanes already read. Lane 0 keeps what it held: the next step that reads it
// takes its sample in its place.
TONEQUIVER_LANES_INLINE Completed fullStep(FormantPipeline& p, const Coefficients& k,
                                           const Entering& in, float* coefficients) {
  Completed completed{};
  for (uint32_t v = kVectors; v-- > 0;) {
    Lanes e = load(p.forward, v), b = load(p.backward, v), sum = load(p.powerSum, v);
    Lanes margins = load(p.margin, v);
    Lanes regularisers = load(p.regulariser, v);
    Lanes alphas = load(p.alpha, v);
    Lanes alphaComplements = load(p.alphaComplement, v);
    if (v == 0) {
      e[0] = in.difference;
      b[0] = in.difference;
      sum[0] = 0.0;
      margins[0] = in.margin;
      regularisers[0] = in.regulariser;
      alphas[0] = in.alpha;
      alphaComplements[0] = in.alphaComplement;
    }
    Lanes power = load(p.power, v), cross = load(p.cross, v);
    Lanes smoothCoef = load(p.smoothCoef, v);
    Lanes allPassIn = load(p.allPassIn, v), allPassOut = load(p.allPassOut, v);
    const Lanes r = stage(power, cross, smoothCoef, allPassIn, allPassOut, e, b, sum, margins,
                          regularisers, alphas, alphaComplements, k);
    store(p.power, v, power);
    store(p.cross, v, cross);
    store(p.smoothCoef, v, smoothCoef);
    store(p.allPassIn, v, allPassIn);
    store(p.allPassOut, v, allPassOut);
    const Floats single = __builtin_convertvector(r, Floats);
    std::memcpy(coefficients + v * kWidth, &single, sizeof single);
    if (v == kLastStage / kWidth) {
      completed = {e[kLastStage % kWidth], sum[kLastStage % kWidth]};
    }
    storeOneLaneUp(p.forward, v, e);
    storeOneLaneUp(p.backward, v, b);
    storeOneLaneUp(p.powerSum, v, sum);
    storeOneLaneUp(p.margin, v, margins);
    storeOneLaneUp(p.regulariser, v, regularisers);
    storeOneLaneUp(p.alpha, v, alphas);
    storeOneLaneUp(p.alphaComplement, v, alphaComplements);
  }
  return completed;
}

TONEQUIVER_LANES_INLINE Entering enter(const CorrectionEngine& engine, FormantPipeline& p,
                                       uint32_t s) {
  const bool hopBefore = s > p.pending && s - 1 - p.pending >= p.hopOffset;
  // The difference of two floats rounded to double and then to single is
  // their single-precision difference.
  const float x = engineSample(p.input[s]);
  p.taken[s % kRing] = x;
  const Entering entering = {
      static_cast<double>(x - p.previousInput),
      hopBefore ? engine.formantMarginNext : engine.formantMargin,
      hopBefore ? engine.formantRegulariserNext : engine.formantRegulariser,
      hopBefore ? engine.formantPowerAlphaNext : engine.formantPowerAlpha,
      hopBefore ? engine.formantPowerAlphaComplementNext : engine.formantPowerAlphaComplement};
  p.previousInput = x;
  return entering;
}

// Step s runs all lanes at once when every lane holds a sample analysed from
// the current state, [first, end).
TONEQUIVER_LANES_INLINE bool isFullStep(const FormantPipeline& p, uint32_t s) {
  return s >= p.first + kLastStage && s < p.end;
}

// A step that is not full: stage k on sample s - k, lane by lane, for the
// samples analysed from the current state; `in` is sample s when it enters.
// Out of line: the per-sample call takes the usual full step in place.
__attribute__((noinline)) Completed partialStep(FormantPipeline& p, const Coefficients& k,
                                                uint32_t s, const Entering* in) {
  float* const coefficients = p.stepCoefficients[s % kRing];
  if (in != nullptr) {
    p.margin[0] = in->margin;
    p.regulariser[0] = in->regulariser;
    p.alpha[0] = in->alpha;
    p.alphaComplement[0] = in->alphaComplement;
    p.forward[0] = in->difference;
    p.backward[0] = in->difference;
    p.powerSum[0] = 0.0;
  }
  for (uint32_t lane = 0; lane <= kLastStage; ++lane) {
    if (s < lane || s - lane < p.first || s - lane >= p.end) continue;
    const double r =
        stage(p.power[lane], p.cross[lane], p.smoothCoef[lane], p.allPassIn[lane],
              p.allPassOut[lane], p.forward[lane], p.backward[lane], p.powerSum[lane],
              p.margin[lane], p.regulariser[lane], p.alpha[lane], p.alphaComplement[lane], k);
    coefficients[lane] = static_cast<float>(r);
  }
  const Completed completed = {p.forward[kLastStage], p.powerSum[kLastStage]};
  shiftUp(p.forward);
  shiftUp(p.backward);
  shiftUp(p.powerSum);
  shiftUp(p.margin);
  shiftUp(p.regulariser);
  shiftUp(p.alpha);
  shiftUp(p.alphaComplement);
  return completed;
}

// A partial step of a block, the block's sample s entering when it is one.
Completed partialStepOfBlock(const CorrectionEngine& engine, FormantPipeline& p,
                             const Coefficients& k, uint32_t s) {
  if (s < p.first || s >= p.end) return partialStep(p, k, s, nullptr);
  const Entering in = enter(engine, p, s);
  return partialStep(p, k, s, &in);
}

// The samples from `sample` on, written from `writeIndex` on, have not had
// their hops run yet.
void markPending(FormantPipeline& p, uint32_t sample, uint32_t writeIndex) {
  p.pending = sample;
  p.hopOffset = p.hop - 1 - (writeIndex & (p.hop - 1));  // hops are a power of two long
}

// The steps before sample `from` becomes current: none of them is full.
void fill(const CorrectionEngine& engine, FormantPipeline& p, uint32_t from) {
  p.first = from;
  for (uint32_t s = from; s < from + kLastStage; ++s) partialStepOfBlock(engine, p, p.constants, s);
}

// Rare path, out of line: the lattice back to its setup state after sample i,
// whose coefficients the synthesis must never read; the samples in flight are
// analysed again from there.
void clearStateAfter(FormantPipeline& p, uint32_t i) {
  double* const rows[] = {p.power, p.cross, p.smoothCoef, p.allPassIn, p.allPassOut};
  for (double* row : rows) {
    for (uint32_t lane = 0; lane < kLanes; ++lane) row[lane] = 0.0;
  }
  for (uint32_t stageIndex = 0; stageIndex <= kLastStage; ++stageIndex) {
    p.stepCoefficients[(i + stageIndex) % kRing][stageIndex] = 0.0f;
  }
}

__attribute__((noinline, cold)) void clearAfter(const CorrectionEngine& engine, FormantPipeline& p,
                                                uint32_t i) {
  clearStateAfter(p, i);
  p.previousInput = p.taken[i % kRing];
  fill(engine, p, i + 1);
}

// Stage k of sample i ran at step i + k; written out stage by stage, every
// address is a constant offset from the ring's row and the history's rows.
TONEQUIVER_LANES_INLINE void handOverCoefficients(FormantPipeline& p, uint32_t i,
                                                  uint32_t writeIndex) {
  [&]<uint32_t... K>(std::integer_sequence<uint32_t, K...>) __attribute__((always_inline)) {
    ((p.history[K][writeIndex] = p.stepCoefficients[(i + K) % kRing][K]), ...);
  }
  (std::make_integer_sequence<uint32_t, kLastStage + 1>{});
}

// The step that completes sample i, and the hand-over of its coefficients.
float advancePipeline(const CorrectionEngine& engine, FormantPipeline& p, uint32_t i,
                      uint32_t writeIndex) {
  const Coefficients& k = p.constants;
  markPending(p, i, writeIndex);
  const uint32_t s = i + kLastStage;
  Completed completed;
  if (isFullStep(p, s)) {
    const Entering in = enter(engine, p, s);
    completed = fullStep(p, k, in, p.stepCoefficients[s % kRing]);
  } else {
    completed = partialStepOfBlock(engine, p, k, s);
  }
  double residual = completed.residual;
  if (!__builtin_isfinite(completed.powerSum + residual)) {
    clearAfter(engine, p, i);
    residual = 0.0;
  }
  handOverCoefficients(p, i, writeIndex);
  return static_cast<float>(residual);
}

// Running behind the driver (formant_pipeline.h), the samples are numbered
// from the load of the state; every sample in flight is completed before the
// count could wrap.
constexpr uint32_t kLongestRunBehind = 1u << 30;

// Rare path, behind the driver: the steps from sample `from` on again from
// the cleared state, with the samples in flight entering as they did.
__attribute__((noinline, cold)) void analyseAgainBehind(FormantPipeline& p, uint32_t from) {
  p.first = from;
  for (uint32_t s = from; s < from + kLastStage; ++s) {
    partialStep(p, p.constants, s, s < p.end ? &p.entries[s % kRing] : nullptr);
  }
}

// Behind the driver, the step s of a sample that completes sample s - 11 when
// there is one: its whitened value and coefficients go to its own slot; when
// its terms are not finite the analysis is cleared after it, as the
// per-sample analysis does.
TONEQUIVER_LANES_INLINE void completeBehind(CorrectionEngine& engine, FormantPipeline& p,
                                            uint32_t s, const Completed& completed) {
  if (s < p.first + kLastStage) return;
  const uint32_t i = s - kLastStage;
  --p.inFlight;
  double residual = completed.residual;
  if (!__builtin_isfinite(completed.powerSum + residual)) {
    clearStateAfter(p, i);
    analyseAgainBehind(p, i + 1);
    residual = 0.0;
  }
  const uint32_t slot = p.writeIndices[i % kRing];
  handOverCoefficients(p, i, slot);
  engine.whitenedBuf[slot] = static_cast<float>(residual);
}

}  // namespace

// Audio thread, instance lock held: block start, after the state is loaded.
void startFormantPipeline(const CorrectionEngine& engine, FormantPipeline& p) {
  markPending(p, 0, engine.inWrite);
  fill(engine, p, 0);
}

// Audio thread, instance lock held: once per sample.
float advanceFormantPipeline(CorrectionEngine& engine, uint32_t i, uint32_t writeIndex) {
  return advancePipeline(engine, engine.formantPipeline, i, writeIndex);
}

// Audio thread, instance lock held: once per sample of a call of one or two.
void advanceFormantPipelineBehind(CorrectionEngine& engine, float inSample, uint32_t writeIndex) {
  FormantPipeline& p = engine.formantPipeline;
  if (p.inFlight == 0) {
    loadFormantPipeline(engine);
    p.clock = 0;
    p.first = 0;
  }
  const uint32_t s = p.clock++;
  Entering& in = p.entries[s % kRing];
  // The sample enters at its own call, so the estimate's values are those in
  // force for it, as in the per-sample analysis.
  in = {static_cast<double>(inSample - p.previousInput), engine.formantMargin,
        engine.formantRegulariser, engine.formantPowerAlpha, engine.formantPowerAlphaComplement};
  p.previousInput = inSample;
  p.writeIndices[s % kRing] = writeIndex;
  p.end = s + 1;
  ++p.inFlight;
  const Completed completed = isFullStep(p, s)
                                  ? fullStep(p, p.constants, in, p.stepCoefficients[s % kRing])
                                  : partialStep(p, p.constants, s, &in);
  completeBehind(engine, p, s, completed);
  if (p.clock == kLongestRunBehind) completeFormantPipeline(engine);
}

// Audio thread, instance lock held.
void completeFormantPipeline(CorrectionEngine& engine) {
  FormantPipeline& p = engine.formantPipeline;
  if (p.inFlight == 0) return;
  for (uint32_t s = p.clock; p.inFlight > 0; ++s) {
    completeBehind(engine, p, s, partialStep(p, p.constants, s, nullptr));
  }
  endFormantPipeline(engine);
}

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
