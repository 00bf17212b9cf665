// The correction engine's whole state: one plain record. At its top the
// sizes, the circular buffers and what one stage hands on to the others
// (each noted with who writes it); then one part per stage, holding what
// that stage keeps for itself; last the parameter cache. The parts are
// plain fields too: the stages (one file each) are operations on the whole
// record. `setupEngine` gives it its shape for one sample rate,
// `releaseEngine` frees it.
//
// Widths are part of the behaviour: every sample buffer, window and filter state
// is single precision, except the formant synthesis lattice's state; the
// shifter's phases, increments and ratio are double.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "fft/real_fft.h"
#include "formant_pipeline.h"
#include "recent_peak.h"

namespace tonequiver {

// Where the engine reports its latency; the plug-in shell forwards it to the
// host-visible effect record. Kept abstract so the engine runs without a host.
class LatencySink {
 public:
  virtual void declareLatency(int32_t samples) = 0;

 protected:
  ~LatencySink() = default;
};

// A zero-filled float array owned by the engine. Sized only during setup.
using FloatArray = std::unique_ptr<float[]>;
using DoubleArray = std::unique_ptr<double[]>;

// What the synthesis lattice's two passes keep of one stage for the state
// update (synthesis_lattice.h): the all-pass input b and output c for the input 0
// on the state, and b's response to the input on a zero state (c's is λ times
// it, formed again at the update).
struct SynthesisStage {
  double zeroIn = 0.0;
  double zeroOut = 0.0;
  double responseIn = 0.0;
};

// Slots past the end of grainBuf where an emission repeats the grain's first
// samples, so that it reads every interpolation's neighbours in one run.
inline constexpr uint32_t kGrainPadding = 3;

// The held note before the first hop: no note, so no neighbour is favoured.
inline constexpr int32_t kNoHeldNote = std::numeric_limits<int32_t>::min();

struct CorrectionEngine {
  CorrectionEngine() = default;
  CorrectionEngine(const CorrectionEngine&) = delete;
  CorrectionEngine& operator=(const CorrectionEngine&) = delete;
  ~CorrectionEngine() = default;  // the arrays free themselves; the plug-in calls releaseEngine

  LatencySink* latencySink = nullptr;

  // Sizes and rate
  uint32_t engineRate = 0;
  uint32_t bufSize = 0;
  uint32_t overlap = 0;

  // Circular buffers and their indices
  FloatArray inBuf;
  FloatArray whitenedBuf;
  FloatArray outBuf;
  uint32_t inWrite = 0;
  uint32_t outRead = 0;

  // The detected pitch, its confidence and the confidence a voiced hop
  // needs: written by detectPitch at each hop (voicedThreshold at setup),
  // read by the target pitch, the formant analysis and the plug-in. refA
  // is taken from "Concert A ref" by the block driver.
  float refA = 440.0f;
  float inPitch = 0.0f;
  float confidence = 0.0f;
  float voicedThreshold = 0.0f;

  // The shifter's phase increments and their ratio: written by the target
  // pitch at each hop, read by the shifter and the output mix.
  double inPhaseInc = 0.0;
  double outPhaseInc = 0.0;
  double phaseIncRatio = 1.0;

  // Formant correction, shared by its analysis, synthesis and guards:
  // the lattice's order and warp, set at setup, and what the analysis
  // hands on at each hop or sample.
  uint32_t formantOrder = 0;
  // The most the level guard may raise the corrected voice, set at each hop
  // for the voice the margin applies to (formant_estimate.h).
  double levelGainCeiling = 1.2589254117941673;  // +2 dB
  float warpLambda = 0.0f;
  // The reflection coefficients per input slot, formantOrder rows of
  // bufSize: written by the analysis, read by the synthesis.
  std::unique_ptr<FloatArray[]> fcoefHistory;

  // Pitch detection (pitch_detection.cpp): its window and transform, the
  // lag range set at setup (the guards size their recent peaks by lagMax),
  // and what it keeps from one hop to the next.
  struct Detection {
    uint32_t corrSize = 0;
    FloatArray analysisWindow;
    FloatArray windowAcfInv;
    std::unique_ptr<RealFft> fft;
    FloatArray fftTime;
    FloatArray fftRe;
    FloatArray fftIm;
    float periodMax = 0.0f;
    float periodMin = 0.0f;
    uint32_t lagMax = 0;
    uint32_t lagMin = 0;
    // The lag the previous hop chose, 0 when it was unvoiced, and how many hops
    // in a row have kept it over a peak at half of it (pitch_detection.cpp).
    uint32_t lastLag = 0;
    uint32_t keptLongerLagHops = 0;
  } detection;

  // Target pitch (target_pitch.cpp): the target it aims at, the LFO, the
  // held note and the played note the plug-in hands it, and the scale
  // tables prepareScale builds at block start.
  struct Target {
    float outPitch = 0.0f;
    float lfoPhase = 0.0f;
    // The LFO's value at the last hop: a target aimed between hops (a played
    // note starting or ending) keeps it rather than advancing the LFO.
    float lfoValue = 0.0f;
    // While a played note sounds, its pitch (semitones relative to refA, bend
    // included) is the target with full pull, in place of "Fixed pitch" and
    // "Pull to fixed pitch"; the parameters themselves are left as the host set
    // them, and hold again when no note sounds.
    bool noteSounding = false;
    float notePitch = 0.0f;
    // The scale note the target holds, in whole semitones relative to refA
    // (kNoHeldNote before the first hop): a pitch must pass the midpoint to
    // its neighbour by a margin before the target leaves it (target_pitch.cpp).
    int32_t heldNote = kNoHeldNote;
    // Voiced hops in a row, counted up to `overlap`: the hold waits until the
    // analysis frame holds only the voice.
    int32_t holdVoicedHops = 0;
    // Unvoiced hops in a row, counted up to `overlap`: a gap as long as the
    // frame restarts that wait.
    int32_t holdUnvoicedHops = 0;
    int32_t noteState[12] = {};
    int32_t noteToDegree[12] = {};
    int32_t degreeToNote[12] = {};
    int32_t scaleSize = 12;
    int32_t rotateSteps = 0;
    float smoothWidth = 0.0f;
  } target;

  // Pitch shifter (pitch_shifter.cpp): its grain window and grain, and its
  // phase accumulators; where nothing is corrected the output mix sets
  // outPhase to inPhase (correction_share.h).
  struct Shifter {
    FloatArray grainWindow;
    double inPhase = 0.0;
    double outPhase = 0.0;
    FloatArray grainBuf;  // bufSize slots, then kGrainPadding of the shifter's scratch
    uint32_t grainSize = 0;
    // Shifter: the window weights of the last two output grain lengths, one
    // run of bufSize / 2 each, from the grain's first offset on
    // (pitch_shifter.cpp): a held note emits grains of one or two lengths,
    // which reuse them. A length of 0 marks a run that holds none. Last in the
    // record, so that the fields every sample reads keep their places.
    FloatArray grainWeights;
    int32_t grainWeightLengths[2] = {0, 0};
    uint32_t olderGrainWeights = 0;
  } shifter;

  // Formant analysis (formant_analysis.cpp, and formant_pipeline.* for a
  // block at a time): the smoothing factors, the estimate's margin,
  // regulariser, power and coefficient smoothing that follow the voice from
  // hop to hop, whether a silent block finds the lattice at rest,
  // and the adaptive lattice's state. The guards' setup reads formantAlpha.
  struct Analysis {
    float formantAlpha = 0.0f;
    // Smoothing factor of the reflection coefficients (slower than formantAlpha,
    // which smooths the power and cross terms), as setup gives it.
    float formantCoefAlpha = 0.0f;
    // The coefficient estimate's power margin, following the voice's pitch: the
    // margin for the samples after the last hop, and the one the next hop hands
    // on (formant_analysis.cpp).
    double formantMargin = 0.0;
    double formantMarginNext = 0.0;
    // The estimate's power regulariser, following the input's recent level in
    // the same way.
    double formantRegulariser = 0.0;
    double formantRegulariserNext = 0.0;
    // The smoothing factor of the estimate's power and cross terms, and 1 minus
    // it rounded to single, following the voice's pitch in the same way: both
    // hold single-precision values.
    double formantPowerAlpha = 0.0;
    double formantPowerAlphaComplement = 0.0;
    double formantPowerAlphaNext = 0.0;
    double formantPowerAlphaComplementNext = 0.0;
    FloatArray fkCross;
    FloatArray fbState;
    FloatArray fcState;
    FloatArray fsigPower;
    FloatArray fsmoothCoef;
    float fhpPrev = 0.0f;
    // The analysis' working state while a block runs (formant_pipeline.h).
    FormantPipeline formantPipeline;
    // The smoothing factor of the reflection coefficients in force, and 1 minus
    // it rounded to single, following the voice's pitch in the same way: both
    // hold single-precision values.
    double formantCoefSmoothing = 0.0;
    double formantCoefSmoothingComplement = 0.0;
    double formantCoefSmoothingNext = 0.0;
    double formantCoefSmoothingComplementNext = 0.0;
    // The block is digital silence on an analysis at rest (analysis_rest.cpp).
    bool formantAnalysisResting = false;
  } analysis;

  // Formant synthesis (formant_synthesis.cpp): the lattice's warp for the
  // block, its all-pass state and the passes taken ahead, the de-emphasis
  // and the fade. The guards damp the all-pass state and read v and the
  // fade; the block driver clears the fade while the correction is off.
  struct Synthesis {
    float synthLambda = 0.0f;
    // What synthLambda was last taken from ("Formant warp" and warpLambda).
    bool synthLambdaTaken = false;
    float synthLambdaWarp = 0.0f;
    float synthLambdaAnalysis = 0.0f;
    // The synthesis lattice's all-pass state, per stage the previous input and
    // output of its all-pass section, in double (synthesis_lattice.h).
    DoubleArray frbState;
    DoubleArray frcState;
    // True only while every value of that state is known to be +0: the rest
    // check of a silent sample sets it after reading the state, and whatever
    // may write the state (the full synthesis, the damping, setup) clears it.
    bool synthesisStateAtRest = false;
    float flpState = 0.0f;
    float flpAlpha = 0.0f;
    float formantMute = 1.0f;
    float formantMuteAlpha = 0.0f;
    // The passes of the sample the synthesis takes next, when they were run as
    // soon as the previous sample's v was known (synthesis_lattice.h): per stage
    // what the update needs, the zero-input sum T0 and 1 / (1 − T1), or none
    // where 1 − T1 is 0.
    bool synthesisPassesReady = false;
    std::unique_ptr<SynthesisStage[]> synthesisStages;
    double synthesisZeroInput = 0.0;
    double synthesisReciprocal = 0.0;
    bool synthesisSingular = false;
    // The v the last synthesised sample kept (0 when it was cleared), for the
    // guards.
    double synthesisV = 0.0;
  } synthesis;

  // Guards of the formant synthesis (synthesis_guards.cpp): the input's
  // recent peaks and the bounds taken from them, the runaway watch, the low
  // cut and the level. The analysis reads recentDifferencePeak for its
  // regulariser; the synthesis reads synthesisDampedSamples.
  struct Guards {
    // The input's recent peaks, over the span of input an output sample can
    // draw on, and its last sample.
    RecentPeak recentInputPeak;
    RecentPeak recentDifferencePeak;
    float dryPrevious = 0.0f;
    // What the guards derive from the recent peaks, for the peak values they
    // were derived from: a peak changes in few samples of a note, and the
    // bounds are then taken again. The peaks start as not a number, which
    // equals no peak, so the first sample takes every bound.
    float boundsInputPeak = std::numeric_limits<float>::quiet_NaN();
    double levelDryPowerBound = 0.0;  // the peak squared
    double levelWetPowerBound = 0.0;  // kRecentPeakRatio times the peak, squared
    double levelPeakCeiling = 0.0;    // the highest peak the level guard lets through
    double runawaySampleBound = 0.0;  // kRecentPeakRatio times the peak
    float boundsDifferencePeak = std::numeric_limits<float>::quiet_NaN();
    double runawayPowerBound = 0.0;
    // Runaway: the smoothed power of the reconstructed pre-emphasised sample,
    // and the samples the lattice stays damped after a runaway.
    double synthesisPower = 0.0;
    double synthesisPowerAlpha = 0.0;            // formantAlpha, in double
    double synthesisPowerAlphaComplement = 0.0;  // 1 - formantAlpha, in double
    uint32_t synthesisDampedSamples = 0;
    uint32_t synthesisRestarts = 0;  // how often a guard restarted the synthesis
    // Low cut after the de-emphasis: two biquad sections (b0, b1, b2, a1, a2)
    // and their states.
    double lowCutCoef[2][5] = {};
    double lowCutState[2][2] = {};
    // Level: smoothed powers of the dry input and of the corrected signal, the
    // gain applied, and the smoothing factors of both.
    double levelDryPower = 0.0;
    double levelWetPower = 0.0;
    double levelGain = 1.0;
    double levelTarget = 1.0;
    uint32_t levelTargetCountdown = 0;
    double levelPowerAlpha = 0.0;
    double levelGainAlpha = 0.0;
    double levelPowerAlphaComplement = 0.0;  // 1 - levelPowerAlpha
    double levelGainAlphaComplement = 0.0;   // 1 - levelGainAlpha
    double levelLiftPeakBound = 0.0;         // half the peak: where the gain's lift slows
    double levelLiftAlpha = 0.0;             // the gain's rise above 1
    double levelLiftAlphaComplement = 0.0;   // 1 - levelLiftAlpha
    // The corrected signal's recent peak before the gain, over the span of the
    // input's: with the gain, the lift slows down where it reaches
    // levelLiftPeakBound.
    RecentPeak recentWetPeak;
  } guards;

  // Output mix (correction_share.h): how much of the corrected path is
  // heard against the dry voice.
  struct Share {
    // Where the pitch ratio is exactly 1 the output is the dry voice, delayed
    // by the latency; the share of the corrected path moves between 0 and 1 by
    // correctedShareStep per sample (correction_share.h). correctedSpan counts
    // the samples the output may still hold grains emitted at another ratio.
    double correctedShare = 0.0;
    double correctedShareStep = 0.0;
    uint32_t correctedSpan = 0;
    uint32_t correctedSpanLength = 0;
    // Set at block start: "Formant warp" moves the formants, so the voice is
    // changed even where its pitch is not, and the corrected path is heard.
    bool formantsMoved = false;
  } share;

  // Parameter cache, written only by the plug-in's parameter-change hook.
  float paramRefA = 440.0f;
  float paramFixedPitch = 0.0f;
  float paramPull = 0.0f;
  int32_t paramNotes[12] = {};
  float paramStrength = 0.0f;
  float paramSmooth = 0.0f;
  float paramShift = 0.0f;
  int32_t paramRotate = 0;
  float paramLfoDepth = 0.0f;
  float paramLfoRate = 0.05f;
  float paramLfoShape = 0.0f;
  float paramLfoSymmetry = 0.0f;
  int32_t paramLfoQuantise = 0;
  int32_t paramFormantCorrection = 1;
  float paramFormantWarp = 0.0f;
  float paramMix = 1.0f;
};

// Setup only: allocates. Frees what an earlier setup made, then sizes and fills
// every field for `rate` and reports the latency bufSize - 1.
void setupEngine(CorrectionEngine& engine, uint32_t rate);

// Setup only: allocates. A setup at the engine's own rate that also forgets
// the pitch heard so far: the engine is then as a new one, the parameter cache
// as it was.
void restartEngine(CorrectionEngine& engine);

// Setup only: frees every array. Safe on an engine that holds nothing.
void releaseEngine(CorrectionEngine& engine);

inline uint32_t hopSize(const CorrectionEngine& engine) {
  return engine.bufSize / engine.overlap;
}

}  // namespace tonequiver
