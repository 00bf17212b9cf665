// The formant pipeline's steps (formant_pipeline.h says why the analysis runs
// as a pipeline). Each vector path's block runs its own build of them
// (level_namespace.h), with that build's double lanes (double_lanes.h): the
// sixteen lanes of a step are eight pairs, or two octets on AVX-512. Each
// stage's formula is written once, for one lane or for a vector of lanes, and
// is the per-sample analysis' formula operation for operation: every value in
// double, rounded to single where the analysis stores it, the coefficient a
// true quotient (the per-sample analysis reaches the same quotient through
// its reciprocal, which costs it less).
#include <algorithm>
#include <bit>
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
                                const L& alpha, const L& alphaComplement, const L& coefAlpha,
                                const Coefficients& k) {
  const L oldPower = power * alpha;
  const L oldCross = cross * alpha;
  const L oldCoef = smoothCoef * coefAlpha;
  // 1 - the factor, rounded to single as the per-sample analysis stores it:
  // computed here, where a row of its own cost a load and a store per step.
  const L coefAlphaComplement = roundedToSingle(1.0 - coefAlpha);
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
  const L r = roundedToSingle(raw * coefAlphaComplement + oldCoef);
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
// estimate's margin, regulariser, power and coefficient smoothing for it.
using Entering = FormantPipelineEntry;

template <typename V>
TONEQUIVER_LANES_INLINE V loadFrom(const double* row, uint32_t lane) {
  V lanes;
  std::memcpy(&lanes, row + lane, sizeof lanes);
  return lanes;
}
template <typename V>
TONEQUIVER_LANES_INLINE void storeFrom(double* row, uint32_t lane, V lanes) {
  std::memcpy(row + lane, &lanes, sizeof lanes);
}

// The stages of lanes kFirst … kFirst + width − 1 of V at once, in a full
// step: the sample entering lane 0 comes in registers, and the outputs are
// stored one lane up, into the lanes the next step reads them from (a store,
// where moving the lanes in registers takes a shuffle per vector). Lane 0
// keeps what it held: the next step that reads it takes its sample in its
// place. F is V's lanes in single precision.
template <typename V, typename F, uint32_t kFirst, bool kSteady>
TONEQUIVER_LANES_INLINE void stepLanes(FormantPipeline& p, const Coefficients& k,
                                       const Entering& in, float* coefficients,
                                       Completed& completed) {
  constexpr uint32_t kCount = sizeof(V) / sizeof(double);
  V e = loadFrom<V>(p.forward, kFirst), b = loadFrom<V>(p.backward, kFirst);
  V sum = loadFrom<V>(p.powerSum, kFirst);
  V margins = lanes::broadcast<V>(in.margin);
  V regularisers = lanes::broadcast<V>(in.regulariser);
  V alphas = lanes::broadcast<V>(in.alpha);
  V alphaComplements = lanes::broadcast<V>(in.alphaComplement);
  V coefAlphas = lanes::broadcast<V>(in.coefAlpha);
  if constexpr (!kSteady) {
    margins = loadFrom<V>(p.margin, kFirst);
    regularisers = loadFrom<V>(p.regulariser, kFirst);
    alphas = loadFrom<V>(p.alpha, kFirst);
    alphaComplements = loadFrom<V>(p.alphaComplement, kFirst);
    coefAlphas = loadFrom<V>(p.coefAlpha, kFirst);
  }
  if constexpr (kFirst == 0) {
    e[0] = in.difference;
    b[0] = in.difference;
    sum[0] = 0.0;
    if constexpr (!kSteady) {
      margins[0] = in.margin;
      regularisers[0] = in.regulariser;
      alphas[0] = in.alpha;
      alphaComplements[0] = in.alphaComplement;
      coefAlphas[0] = in.coefAlpha;
    }
  }
  V power = loadFrom<V>(p.power, kFirst), cross = loadFrom<V>(p.cross, kFirst);
  V smoothCoef = loadFrom<V>(p.smoothCoef, kFirst);
  V allPassIn = loadFrom<V>(p.allPassIn, kFirst), allPassOut = loadFrom<V>(p.allPassOut, kFirst);
  const V r = stage(power, cross, smoothCoef, allPassIn, allPassOut, e, b, sum, margins,
                    regularisers, alphas, alphaComplements, coefAlphas, k);
  storeFrom(p.power, kFirst, power);
  storeFrom(p.cross, kFirst, cross);
  storeFrom(p.smoothCoef, kFirst, smoothCoef);
  storeFrom(p.allPassIn, kFirst, allPassIn);
  storeFrom(p.allPassOut, kFirst, allPassOut);
  const F single = __builtin_convertvector(r, F);
  std::memcpy(coefficients + kFirst, &single, sizeof single);
  if constexpr (kFirst <= kLastStage && kLastStage < kFirst + kCount) {
    completed = {e[kLastStage - kFirst], sum[kLastStage - kFirst]};
  }
  storeFrom(p.forward, kFirst + 1, e);
  storeFrom(p.backward, kFirst + 1, b);
  storeFrom(p.powerSum, kFirst + 1, sum);
  if constexpr (!kSteady) {
    storeFrom(p.margin, kFirst + 1, margins);
    storeFrom(p.regulariser, kFirst + 1, regularisers);
    storeFrom(p.alpha, kFirst + 1, alphas);
    storeFrom(p.alphaComplement, kFirst + 1, alphaComplements);
    storeFrom(p.coefAlpha, kFirst + 1, coefAlphas);
  }
}

// The stages beyond the last full vector: on octets the top four, in a
// vector of four (half the work of an octet, of which they would fill half);
// otherwise a vector of the path's width, its top lanes unread.
constexpr uint32_t kFullVectors = kPipelinedFormantOrder / kWidth;
constexpr uint32_t kTopStages = kPipelinedFormantOrder % kWidth;
#if defined(__AVX__)
constexpr bool kTopInQuad = kTopStages > 0 && kTopStages <= 4 && kWidth > 4;
#else
constexpr bool kTopInQuad = false;
#endif

// All stages at once, when every lane holds a sample analysed from the current
// state. The vectors go from the top down, so that a store one lane up only
// covers lanes already read; the top vector's store one lane up fills lanes
// above the last stage, which nothing reads. kSteady: every lane's margin,
// regulariser and power smoothing are the entering sample's (steadySteps
// below), so they come from it and the rows that carry them stay as they are.
template <bool kSteady>
TONEQUIVER_LANES_INLINE Completed fullStep(FormantPipeline& p, const Coefficients& k,
                                           const Entering& in, float* coefficients) {
  Completed completed{};
  if constexpr (kTopInQuad) {
    stepLanes<lanes::Double4, lanes::Float4, kFullVectors * kWidth, kSteady>(p, k, in, coefficients,
                                                                             completed);
  } else if constexpr (kTopStages > 0) {
    stepLanes<Lanes, Floats, kFullVectors * kWidth, kSteady>(p, k, in, coefficients, completed);
  }
  [&]<uint32_t... V>(std::integer_sequence<uint32_t, V...>) {
    (stepLanes<Lanes, Floats, (kFullVectors - 1 - V) * kWidth, kSteady>(p, k, in, coefficients,
                                                                        completed),
     ...);
  }
  (std::make_integer_sequence<uint32_t, kFullVectors>{});
  return completed;
}

TONEQUIVER_LANES_INLINE bool sameBits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// The margin, regulariser and power and coefficient smoothing change only at a hop: between
// hops every sample enters the values of the one before. steadySteps counts
// the full steps in a row whose sample entered the values lane 1 holds (the
// sample before's); from kLastStage on, every lane a stage reads holds the
// entering values, and so do the rows, which a steady step leaves alone.
// Partial steps move the rows lane by lane and start the count again.
TONEQUIVER_LANES_INLINE bool steadyStep(FormantPipeline& p, const Entering& in) {
  const bool same = sameBits(in.margin, p.margin[1]) &&
                    sameBits(in.regulariser, p.regulariser[1]) && sameBits(in.alpha, p.alpha[1]) &&
                    sameBits(in.alphaComplement, p.alphaComplement[1]) &&
                    sameBits(in.coefAlpha, p.coefAlpha[1]);
  p.steadySteps = same ? std::min(p.steadySteps + 1, kLastStage) : 0;
  return p.steadySteps == kLastStage;
}

template <typename HostSample>
TONEQUIVER_LANES_INLINE Entering enter(const CorrectionEngine& engine, FormantPipeline& p,
                                       const HostSample* input, uint32_t s) {
  const bool hopBefore = s > p.pending && s - 1 - p.pending >= p.hopOffset;
  // The difference of two floats rounded to double and then to single is
  // their single-precision difference.
  const float x = engineSample(input[s]);
  p.taken[s % kRing] = x;
  const Entering entering = {
      static_cast<double>(x - p.previousInput),
      hopBefore ? engine.analysis.formantMarginNext : engine.analysis.formantMargin,
      hopBefore ? engine.analysis.formantRegulariserNext : engine.analysis.formantRegulariser,
      hopBefore ? engine.analysis.formantPowerAlphaNext : engine.analysis.formantPowerAlpha,
      hopBefore ? engine.analysis.formantPowerAlphaComplementNext
                : engine.analysis.formantPowerAlphaComplement,
      hopBefore ? engine.analysis.formantCoefSmoothingNext : engine.analysis.formantCoefSmoothing};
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
// It moves the rows lane by lane, so the count of steady steps starts again.
// Out of line: the per-sample call takes the usual full step in place.
__attribute__((noinline)) Completed partialStep(FormantPipeline& p, const Coefficients& k,
                                                uint32_t s, const Entering* in) {
  p.steadySteps = 0;
  float* const coefficients = p.stepCoefficients[s % kRing];
  if (in != nullptr) {
    p.margin[0] = in->margin;
    p.regulariser[0] = in->regulariser;
    p.alpha[0] = in->alpha;
    p.alphaComplement[0] = in->alphaComplement;
    p.coefAlpha[0] = in->coefAlpha;
    p.forward[0] = in->difference;
    p.backward[0] = in->difference;
    p.powerSum[0] = 0.0;
  }
  for (uint32_t lane = 0; lane <= kLastStage; ++lane) {
    if (s < lane || s - lane < p.first || s - lane >= p.end) continue;
    const double r = stage(p.power[lane], p.cross[lane], p.smoothCoef[lane], p.allPassIn[lane],
                           p.allPassOut[lane], p.forward[lane], p.backward[lane], p.powerSum[lane],
                           p.margin[lane], p.regulariser[lane], p.alpha[lane],
                           p.alphaComplement[lane], p.coefAlpha[lane], k);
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
  shiftUp(p.coefAlpha);
  return completed;
}

// A partial step of a block, the block's sample s entering when it is one.
template <typename HostSample>
Completed partialStepOfBlock(const CorrectionEngine& engine, FormantPipeline& p,
                             const HostSample* input, const Coefficients& k, uint32_t s) {
  if (s < p.first || s >= p.end) return partialStep(p, k, s, nullptr);
  const Entering in = enter(engine, p, input, s);
  return partialStep(p, k, s, &in);
}

// The samples from `sample` on, written from `writeIndex` on, have not had
// their hops run yet.
void markPending(FormantPipeline& p, uint32_t sample, uint32_t writeIndex) {
  p.pending = sample;
  p.hopOffset = p.hop - 1 - (writeIndex & (p.hop - 1));  // hops are a power of two long
}

// The steps before sample `from` becomes current: none of them is full.
template <typename HostSample>
void fill(const CorrectionEngine& engine, FormantPipeline& p, const HostSample* input,
          uint32_t from) {
  p.first = from;
  for (uint32_t s = from; s < from + kLastStage; ++s) {
    partialStepOfBlock(engine, p, input, p.constants, s);
  }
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

template <typename HostSample>
__attribute__((noinline, cold)) void clearAfter(const CorrectionEngine& engine, FormantPipeline& p,
                                                const HostSample* input, uint32_t i) {
  clearStateAfter(p, i);
  p.previousInput = p.taken[i % kRing];
  fill(engine, p, input, i + 1);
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

// A full step on sample s entering: a steady one when every lane it reads
// holds s's margin, regulariser and smoothing (steadyStep).
TONEQUIVER_LANES_INLINE Completed fullStepOf(FormantPipeline& p, const Entering& in, uint32_t s) {
  float* const coefficients = p.stepCoefficients[s % kRing];
  return steadyStep(p, in) ? fullStep<true>(p, p.constants, in, coefficients)
                           : fullStep<false>(p, p.constants, in, coefficients);
}

// The step that completes sample i, and the hand-over of its coefficients.
template <typename HostSample>
float advancePipeline(const CorrectionEngine& engine, FormantPipeline& p, const HostSample* input,
                      uint32_t i, uint32_t writeIndex) {
  const Coefficients& k = p.constants;
  markPending(p, i, writeIndex);
  const uint32_t s = i + kLastStage;
  Completed completed;
  if (isFullStep(p, s)) {
    completed = fullStepOf(p, enter(engine, p, input, s), s);
  } else {
    completed = partialStepOfBlock(engine, p, input, k, s);
  }
  double residual = completed.residual;
  if (!__builtin_isfinite(completed.powerSum + residual)) {
    clearAfter(engine, p, input, i);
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
template <typename HostSample>
void startFormantPipeline(const CorrectionEngine& engine, FormantPipeline& p,
                          const HostSample* input) {
  markPending(p, 0, engine.inWrite);
  fill(engine, p, input, 0);
}

// Audio thread, instance lock held: once per sample.
template <typename HostSample>
float advanceFormantPipeline(CorrectionEngine& engine, const HostSample* input, uint32_t i,
                             uint32_t writeIndex) {
  return advancePipeline(engine, engine.analysis.formantPipeline, input, i, writeIndex);
}

// The host's samples in either precision.
template void startFormantPipeline(const CorrectionEngine&, FormantPipeline&, const float*);
template void startFormantPipeline(const CorrectionEngine&, FormantPipeline&, const double*);
template float advanceFormantPipeline(CorrectionEngine&, const float*, uint32_t, uint32_t);
template float advanceFormantPipeline(CorrectionEngine&, const double*, uint32_t, uint32_t);

// Audio thread, instance lock held: once per sample of a call of one or two.
void advanceFormantPipelineBehind(CorrectionEngine& engine, float inSample, uint32_t writeIndex) {
  FormantPipeline& p = engine.analysis.formantPipeline;
  if (p.inFlight == 0) {
    loadFormantPipeline(engine);
    p.clock = 0;
    p.first = 0;
  }
  const uint32_t s = p.clock++;
  Entering& in = p.entries[s % kRing];
  // The sample enters at its own call, so the estimate's values are those in
  // force for it, as in the per-sample analysis.
  in = {static_cast<double>(inSample - p.previousInput),
        engine.analysis.formantMargin,
        engine.analysis.formantRegulariser,
        engine.analysis.formantPowerAlpha,
        engine.analysis.formantPowerAlphaComplement,
        engine.analysis.formantCoefSmoothing};
  p.previousInput = inSample;
  p.writeIndices[s % kRing] = writeIndex;
  p.end = s + 1;
  ++p.inFlight;
  const Completed completed =
      isFullStep(p, s) ? fullStepOf(p, in, s) : partialStep(p, p.constants, s, &in);
  completeBehind(engine, p, s, completed);
  if (p.clock == kLongestRunBehind) completeFormantPipeline(engine);
}

// Audio thread, instance lock held.
void completeFormantPipeline(CorrectionEngine& engine) {
  FormantPipeline& p = engine.analysis.formantPipeline;
  if (p.inFlight == 0) return;
  for (uint32_t s = p.clock; p.inFlight > 0; ++s) {
    completeBehind(engine, p, s, partialStep(p, p.constants, s, nullptr));
  }
  endFormantPipeline(engine);
}

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
