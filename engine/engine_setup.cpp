// Engine setup: sizes, tables and cleared state for one sample rate.
#include <algorithm>
#include <cmath>

#include "correction_engine.h"
#include "correction_share.h"
#include "stages.h"

namespace tonequiver {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kFourPi = 12.566370614359172;

// Setup only: allocate zero-filled arrays.
FloatArray zeros(uint32_t count) {
  return std::make_unique<float[]>(count);
}
DoubleArray zeroDoubles(uint32_t count) {
  return std::make_unique<double[]>(count);
}

// single(pow(single(0.001), single(numerator / rate))): the per-sample factor
// that decays to -60 dB over rate / numerator samples.
float decayPerSample(double numerator, uint32_t rate) {
  const float base = 0.001f;
  const float exponent = static_cast<float>(numerator / static_cast<double>(rate));
  return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}

// Rates above this keep its warp's low-frequency slope, scaled with the rate.
constexpr double kWarpFittedRate = 48000.0;

// The warp of the formant lattice's all-pass sections. Up to 48 kHz, the one
// that fits the stages to the ear's frequency scale; the formula takes the rate
// in kilohertz. Above it, the ear's scale spends a growing share of the warped
// axis above the voice (at 96 kHz the formula's warp puts 4 kHz at 0.59 of it,
// where 48 kHz puts it at 0.71), and the twelve stages no longer reach the
// higher formants. There the warp keeps 48 kHz's low-frequency slope
// (1 - lambda) / (1 + lambda), scaled by rate / 48 kHz: the slope of the
// warped axis at 0 Hz per hertz is then the same at every rate, and the
// voice's band lands where it does at 48 kHz (4 kHz at 0.71 again).
float formantWarpLambda(double rate) {
  const double fitted = std::min(rate, kWarpFittedRate);
  const double lambda = -(0.8517 * std::sqrt(std::atan(fitted / 1000.0 * 0.06583)) - 0.1916);
  if (!(rate > kWarpFittedRate)) return static_cast<float>(lambda);
  const double slope = (1.0 - lambda) / (1.0 + lambda) * (rate / kWarpFittedRate);
  return static_cast<float>(-(slope - 1.0) / (slope + 1.0));
}

// Lag bound in samples: the single-precision period times the rate, truncated.
uint32_t lagForPeriod(float period, uint32_t rate) {
  return static_cast<uint32_t>(static_cast<double>(rate) * static_cast<double>(period));
}

void buildWindows(CorrectionEngine& e) {
  const uint32_t n = e.bufSize;
  for (uint32_t i = 0; i < n; ++i) {
    e.shifter.grainWindow[i] = static_cast<float>(0.5 - 0.5 * std::cos(kTwoPi * i / n));
  }
  // Hann-shaped over the middle half; the cosine's period is (n - 1) / 2, a
  // little shorter than the stretch, so its last sample is small but not 0.
  for (uint32_t i = 0; i < n / 2; ++i) {
    e.detection.analysisWindow[n / 4 + i] =
        static_cast<float>(0.5 - 0.5 * std::cos(kFourPi * i / (n - 1)));
  }
}

// The reciprocal of the analysis window's own normalised autocorrelation, by
// which detection compensates the confidence for the window's decay with lag.
void buildWindowAcfInverse(CorrectionEngine& e) {
  e.detection.fft->forward(e.detection.analysisWindow.get(), e.detection.fftRe.get(),
                           e.detection.fftIm.get());
  for (uint32_t k = 0; k < e.detection.corrSize; ++k) {
    const double re = static_cast<double>(e.detection.fftRe[k]);
    const double im = static_cast<double>(e.detection.fftIm[k]);
    e.detection.fftRe[k] = static_cast<float>(re * re + im * im);
    e.detection.fftIm[k] = 0.0f;
  }
  e.detection.fft->inverse(e.detection.fftRe.get(), e.detection.fftIm.get(),
                           e.detection.fftTime.get());
  for (uint32_t j = 1; j < e.bufSize; ++j) {
    const float v = static_cast<float>(static_cast<double>(e.detection.fftTime[j]) /
                                       static_cast<double>(e.detection.fftTime[0]));
    e.detection.windowAcfInv[j] =
        static_cast<double>(v) > 1e-6 ? static_cast<float>(1.0 / static_cast<double>(v)) : 0.0f;
  }
  e.detection.windowAcfInv[0] = 1.0f;
}

void forgetPitch(CorrectionEngine& e) {
  e.inPitch = 0.0f;
  e.confidence = 0.0f;
  e.target.outPitch = 0.0f;
  e.target.heldNote = kNoHeldNote;
  e.target.holdVoicedHops = 0;
  e.target.holdUnvoicedHops = 0;
  e.detection.lastLag = 0;
  e.detection.keptLongerLagHops = 0;
}

}  // namespace

// Setup only: allocates.
void setupEngine(CorrectionEngine& e, uint32_t rate) {
  const bool firstSetup = e.bufSize == 0;
  releaseEngine(e);

  e.refA = 440.0f;
  e.engineRate = rate;
  e.bufSize = rate >= 176400 ? 8192 : rate >= 88200 ? 4096 : 2048;
  e.detection.corrSize = e.bufSize / 2 + 1;
  const uint32_t n = e.bufSize;

  e.detection.periodMax = static_cast<float>(1.0 / 70.0);
  e.detection.periodMin = static_cast<float>(1.0 / 700.0);
  e.detection.lagMax = lagForPeriod(e.detection.periodMax, rate);
  if (e.detection.lagMax > e.detection.corrSize) e.detection.lagMax = e.detection.corrSize;
  e.detection.lagMin = lagForPeriod(e.detection.periodMin, rate);

  e.inBuf = zeros(n);
  e.whitenedBuf = zeros(n);
  e.outBuf = zeros(n);
  e.inWrite = 0;
  e.outRead = 0;
  e.target.lfoPhase = 0.0f;
  e.target.lfoValue = 0.0f;
  e.target.noteSounding = false;
  e.target.notePitch = 0.0f;

  e.formantOrder = kPipelinedFormantOrder;
  e.analysis.formantAlpha = decayPerSample(80.0, rate);
  // The coefficients forget to -60 dB over 200 ms: slow enough that the
  // synthesis imposes no pitch period and holds the level with the plain
  // estimate at low pitch (formant_estimate.h).
  e.analysis.formantCoefAlpha = decayPerSample(5.0, rate);
  e.warpLambda = formantWarpLambda(static_cast<double>(rate));
  e.analysis.fkCross = zeros(e.formantOrder);
  e.analysis.fbState = zeros(e.formantOrder);
  e.analysis.fcState = zeros(e.formantOrder);
  e.synthesis.frbState = zeroDoubles(e.formantOrder);
  e.synthesis.frcState = zeroDoubles(e.formantOrder);
  e.synthesis.synthesisStateAtRest = false;
  e.analysis.fsigPower = zeros(e.formantOrder);
  e.analysis.fsmoothCoef = zeros(e.formantOrder);
  e.analysis.fhpPrev = 0.0f;
  e.synthesis.flpState = 0.0f;
  e.synthesis.flpAlpha = decayPerSample(10.0, rate);
  // Samples the analysis had in flight behind the driver belong to the
  // previous setup.
  e.analysis.formantPipeline.inFlight = 0;
  e.fcoefHistory = std::make_unique<FloatArray[]>(e.formantOrder);
  for (uint32_t k = 0; k < e.formantOrder; ++k) e.fcoefHistory[k] = zeros(n);
  e.synthesis.formantMute = 1.0f;
  // Nothing of the previous rate's synthesis work stays run ahead.
  e.synthesis.synthesisPassesReady = false;
  e.synthesis.synthLambdaTaken = false;
  e.synthesis.synthesisStages = std::make_unique<SynthesisStage[]>(e.formantOrder);
  e.synthesis.synthesisV = 0.0;
  e.synthesis.formantMuteAlpha = decayPerSample(1.0, rate);

  e.shifter.grainWindow = zeros(n);
  e.detection.analysisWindow = zeros(n);
  e.overlap = 4;
  e.detection.fft = std::make_unique<RealFft>(static_cast<int32_t>(n));
  e.detection.fftTime = zeros(n);
  e.detection.fftRe = zeros(e.detection.corrSize);
  e.detection.fftIm = zeros(e.detection.corrSize);
  e.detection.windowAcfInv = zeros(n);
  buildWindows(e);
  buildWindowAcfInverse(e);

  e.voicedThreshold = 0.7f;
  // An initial input period of 10 ms until the first analysis hop.
  e.inPhaseInc = 1.0 / (static_cast<double>(rate) * static_cast<double>(0.01f));
  e.phaseIncRatio = 1.0;
  e.shifter.inPhase = 0.0;
  e.shifter.outPhase = 0.0;
  // Every setup leaves the shifter as a fresh one at this rate: both phases
  // advance alike until the first hop. Keeping the old rate's outPhaseInc
  // would let them drift apart and offset the grains from the coefficient
  // history for the rest of the run.
  e.outPhaseInc = e.inPhaseInc;
  // Later setups keep the pitch fields (semitones, independent of the rate).
  if (firstSetup) forgetPitch(e);
  e.shifter.grainBuf = zeros(n + kGrainPadding);
  e.shifter.grainSize = 0;
  // The weights follow grainWindow, built again for this size.
  e.shifter.grainWeights = zeros(n);
  e.shifter.grainWeightLengths[0] = 0;
  e.shifter.grainWeightLengths[1] = 0;
  e.shifter.olderGrainWeights = 0;
  setupSynthesisGuards(e);
  setupFormantMargin(e);
  setupCorrectedShare(e);

  if (e.latencySink != nullptr) e.latencySink->declareLatency(static_cast<int32_t>(n - 1));
}

// Setup only: allocates.
void restartEngine(CorrectionEngine& e) {
  setupEngine(e, e.engineRate);
  forgetPitch(e);
}

// Setup only: frees.
void releaseEngine(CorrectionEngine& e) {
  e.detection.fft.reset();
  e.inBuf.reset();
  e.whitenedBuf.reset();
  e.outBuf.reset();
  e.detection.analysisWindow.reset();
  e.shifter.grainWindow.reset();
  e.detection.windowAcfInv.reset();
  e.shifter.grainBuf.reset();
  e.shifter.grainWeights.reset();
  e.detection.fftTime.reset();
  e.detection.fftRe.reset();
  e.detection.fftIm.reset();
  e.analysis.fkCross.reset();
  e.analysis.fbState.reset();
  e.analysis.fcState.reset();
  e.synthesis.frbState.reset();
  e.synthesis.frcState.reset();
  e.synthesis.synthesisStages.reset();
  e.analysis.fsigPower.reset();
  e.analysis.fsmoothCoef.reset();
  e.fcoefHistory.reset();
}

}  // namespace tonequiver
