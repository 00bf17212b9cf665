// Formant analysis over a block as a pipeline of its stages (the header says
// why). Each stage's formula is written once, for one lane or for a pair of
// lanes, and is the per-sample analysis' formula operation for operation:
// every value in double, rounded to single where the analysis stores it, the
// coefficient a true quotient (the per-sample analysis takes the same
// quotient through its reciprocal only to keep the division off its chain).
#include "formant_pipeline.h"

#include <cmath>

#include "correction_engine.h"
#include "formant_estimate.h"
#include "host_sample.h"

namespace tonequiver {
namespace {

using Lanes = Double2;

constexpr uint32_t kVectors = FormantPipeline::kVectors;
constexpr uint32_t kRing = FormantPipeline::kRing;
constexpr uint32_t kLastStage = kPipelinedFormantOrder - 1;

struct Coefficients {
  double alpha;
  double alphaComplement;
  double coefAlpha;
  double coefAlphaComplement;
  double lambda;
};

// One lattice stage on the forward signal e and the backward signal b of a
// sample: updates the stage's state, leaves the stage's outputs in e and b,
// adds the new power to sum and returns the smoothed coefficient.
template <typename L>
L stage(L& power, L& cross, L& smoothCoef, L& allPassIn, L& allPassOut, L& e, L& b, L& sum,
        const L& margin, const Coefficients& k) {
  const L oldPower = power * k.alpha;
  const L oldCross = cross * k.alpha;
  const L oldCoef = smoothCoef * k.coefAlpha;
  // e·e·ᾱ = (e·ᾱ)·e with one rounding either way: a product of two floats is
  // exact in double.
  const L eScaled = e * k.alphaComplement;
  const L p = roundedToSingle(eScaled * e + oldPower);
  const L denominator = p * margin + kPowerRegulariser;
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

Coefficients coefficientsOf(const CorrectionEngine& engine) {
  return {static_cast<double>(engine.formantAlpha),
          static_cast<double>(engine.formantAlphaComplement),
          static_cast<double>(engine.formantCoefAlpha),
          static_cast<double>(engine.formantCoefAlphaComplement),
          static_cast<double>(engine.warpLambda)};
}

// Lane k of a row of vectors.
double laneOf(const Lanes* row, uint32_t k) {
  return row[k / 2][k % 2];
}
void setLane(Lanes* row, uint32_t k, double value) {
  row[k / 2][k % 2] = value;
}

// Moves every lane's value one lane up: what stage k handed on enters stage
// k + 1 at the next step.
void shiftUp(Lanes* row) {
  for (uint32_t v = kVectors - 1; v > 0; --v) row[v] = Lanes{row[v - 1][1], row[v][0]};
  row[0] = Lanes{0.0, row[0][0]};
}

// One step: stage k on sample s - k, for the samples analysed from the current
// state, [first, end). All lanes at once when all hold such a sample, else
// lane by lane.
void step(const CorrectionEngine& engine, FormantPipeline& p, const Coefficients& k, uint32_t s) {
  if (s >= p.first && s < p.end) {
    const bool hopBefore = s > p.pending && s - 1 - p.pending >= p.hopOffset;
    setLane(p.margin, 0, hopBefore ? engine.formantMarginNext : engine.formantMargin);
    // Lane 0 takes the sample's first difference; the difference of two floats
    // rounded to double and then to single is their single-precision difference.
    const float x = engineSample(p.input[s]);
    const float previous = static_cast<float>(p.previousInput);
    const double difference = static_cast<double>(x - previous);
    p.previousInput = static_cast<double>(x);
    setLane(p.forward, 0, difference);
    setLane(p.backward, 0, difference);
    setLane(p.powerSum, 0, 0.0);
  }
  if (s >= p.first + kLastStage && s < p.end) {
    for (uint32_t v = 0; v < kVectors; ++v) {
      const Lanes r =
          stage(p.power[v], p.cross[v], p.smoothCoef[v], p.allPassIn[v], p.allPassOut[v],
                p.forward[v], p.backward[v], p.powerSum[v], p.margin[v], k);
      for (uint32_t lane = 0; lane < 2; ++lane) {
        const uint32_t stageIndex = 2 * v + lane;
        if (stageIndex <= kLastStage) {
          p.coefficients[stageIndex][(s - stageIndex) % kRing] = static_cast<float>(r[lane]);
        }
      }
    }
  } else {
    for (uint32_t stageIndex = 0; stageIndex <= kLastStage; ++stageIndex) {
      if (s < stageIndex || s - stageIndex < p.first || s - stageIndex >= p.end) continue;
      const uint32_t v = stageIndex / 2, lane = stageIndex % 2;
      double power = p.power[v][lane], cross = p.cross[v][lane];
      double smoothCoef = p.smoothCoef[v][lane];
      double allPassIn = p.allPassIn[v][lane], allPassOut = p.allPassOut[v][lane];
      double e = p.forward[v][lane], b = p.backward[v][lane], sum = p.powerSum[v][lane];
      const double margin = p.margin[v][lane];
      const double r = stage(power, cross, smoothCoef, allPassIn, allPassOut, e, b, sum, margin, k);
      p.power[v][lane] = power;
      p.cross[v][lane] = cross;
      p.smoothCoef[v][lane] = smoothCoef;
      p.allPassIn[v][lane] = allPassIn;
      p.allPassOut[v][lane] = allPassOut;
      p.forward[v][lane] = e;
      p.backward[v][lane] = b;
      p.powerSum[v][lane] = sum;
      p.coefficients[stageIndex][(s - stageIndex) % kRing] = static_cast<float>(r);
    }
  }
  shiftUp(p.forward);
  shiftUp(p.backward);
  shiftUp(p.powerSum);
  shiftUp(p.margin);
}

// The samples from `sample` on, written from `writeIndex` on, have not had
// their hops run yet.
void markPending(const CorrectionEngine& engine, FormantPipeline& p, uint32_t sample,
                 uint32_t writeIndex) {
  const uint32_t hop = hopSize(engine);
  p.pending = sample;
  p.hopOffset = hop - 1 - (writeIndex & (hop - 1));  // hops are a power of two long
}

// The steps before sample `from` becomes current.
void fill(const CorrectionEngine& engine, FormantPipeline& p, const Coefficients& k,
          uint32_t from) {
  p.first = from;
  for (uint32_t s = from; s < from + kLastStage; ++s) step(engine, p, k, s);
}

}  // namespace

// Audio thread, instance lock held: block start.
void beginFormantPipeline(CorrectionEngine& engine, const double* input, uint32_t frameCount) {
  FormantPipeline& p = engine.formantPipeline;
  for (uint32_t k = 0; k < FormantPipeline::kLanes; ++k) {
    const bool used = k < kPipelinedFormantOrder;
    setLane(p.power, k, used ? static_cast<double>(engine.fsigPower[k]) : 0.0);
    setLane(p.cross, k, used ? static_cast<double>(engine.fkCross[k]) : 0.0);
    setLane(p.smoothCoef, k, used ? static_cast<double>(engine.fsmoothCoef[k]) : 0.0);
    setLane(p.allPassIn, k, used ? static_cast<double>(engine.fbState[k]) : 0.0);
    setLane(p.allPassOut, k, used ? static_cast<double>(engine.fcState[k]) : 0.0);
    setLane(p.forward, k, 0.0);
    setLane(p.backward, k, 0.0);
    setLane(p.powerSum, k, 0.0);
    setLane(p.margin, k, 0.0);
  }
  p.input = input;
  p.end = frameCount;
  p.previousInput = static_cast<double>(engine.fhpPrev);
  markPending(engine, p, 0, engine.inWrite);
  fill(engine, p, coefficientsOf(engine), 0);
}

// Audio thread, instance lock held: once per sample.
float advanceFormantPipeline(CorrectionEngine& engine, uint32_t i, uint32_t writeIndex) {
  FormantPipeline& p = engine.formantPipeline;
  const Coefficients k = coefficientsOf(engine);
  markPending(engine, p, i, writeIndex);
  step(engine, p, k, i + kLastStage);
  // After the step's shift, the lane past the last stage holds sample i.
  double residual = laneOf(p.forward, kLastStage + 1);
  const double powerSum = laneOf(p.powerSum, kLastStage + 1);
  if (!std::isfinite(powerSum + residual)) {
    // Rare path: the lattice back to its setup state after sample i, whose
    // coefficients the synthesis must never read; the samples in flight are
    // analysed again from there.
    for (uint32_t v = 0; v < kVectors; ++v) {
      p.power[v] = p.cross[v] = p.smoothCoef[v] = p.allPassIn[v] = p.allPassOut[v] = Lanes{};
    }
    for (uint32_t stageIndex = 0; stageIndex <= kLastStage; ++stageIndex) {
      p.coefficients[stageIndex][i % kRing] = 0.0f;
    }
    residual = 0.0;
    p.previousInput = static_cast<double>(engineSample(p.input[i]));
    fill(engine, p, k, i + 1);
  }
  for (uint32_t stageIndex = 0; stageIndex <= kLastStage; ++stageIndex) {
    engine.fcoefHistory[stageIndex][writeIndex] = p.coefficients[stageIndex][i % kRing];
  }
  return static_cast<float>(residual);
}

// Audio thread, instance lock held: block end.
void endFormantPipeline(CorrectionEngine& engine) {
  const FormantPipeline& p = engine.formantPipeline;
  for (uint32_t k = 0; k < kPipelinedFormantOrder; ++k) {
    engine.fsigPower[k] = static_cast<float>(laneOf(p.power, k));
    engine.fkCross[k] = static_cast<float>(laneOf(p.cross, k));
    engine.fsmoothCoef[k] = static_cast<float>(laneOf(p.smoothCoef, k));
    engine.fbState[k] = static_cast<float>(laneOf(p.allPassIn, k));
    engine.fcState[k] = static_cast<float>(laneOf(p.allPassOut, k));
  }
  engine.fhpPrev = static_cast<float>(p.previousInput);
}

}  // namespace tonequiver
