// Guards of the formant synthesis: what keeps the corrected voice to the dry
// input's level and low end when its pitch moves, and what restarts a
// synthesis that runs away from the input.
//
// The synthesis is the exact inverse of the analysis only for the very
// excitation the analysis produced. Once the pitch moves, three things follow
// from the time-varying envelope meeting a different excitation, and each
// guard answers one of them:
// - The whitened residual carries far more energy below 20 Hz than the
//   input's first difference, which the synthesis no longer cancels and the
//   de-emphasis integrator (a gain of about 640 at 0 Hz) lifts. A fourth-order
//   Butterworth high-pass at 20 Hz removes it; above 50 Hz it changes the
//   response by less than 0.003 dB.
// - The envelope, re-applied to moved harmonics, can make the voice louder or
//   quieter than it was sung: a harmonic that moves off a narrow formant
//   loses level, one that moves onto it gains. The level guard compares the
//   corrected signal's power with that of the dry input it lines up with (both
//   smoothed over 5 ms) and moves the gain toward their ratio, by 10 dB
//   down or 2 dB up at most (6 dB for a voice above 250 Hz). Moved harmonics
//   also turn their phases under the envelope, so at the same power a peak
//   can stand higher than any the singer made: the guard keeps every peak
//   within 1.25 times the input's recent peak.
// - The coefficients follow the voice within each period, and on narrow
//   formants that variation can pump a mode of the inverse lattice although
//   every frozen lattice is stable. When the smoothed power of the
//   reconstructed pre-emphasised sample passes 16 times the square of the
//   input's recent first-difference peak, the synthesis restarts from its setup
//   state and the lattice is damped for 0.1 s, so the same vowel does not
//   build the mode straight up again while the note's timbre comes back
//   within it. A corrected sample beyond 8 times the input's recent peak (a
//   glitch's aftermath, or a transient the grains spread) restarts it too.
//
// "Recent" spans every input sample an output sample can draw on: the output
// lags the input by up to two buffers and a longest period (a grain captured
// over the whole buffer, emitted up to a period later, spread over half a
// buffer). Once a glitch of any size has left that window, the guards forget
// it.
//
// Everything here is evaluated in double; the corrected sample is rounded to
// single once, at the end.
#include <algorithm>
#include <cmath>
#include <limits>

#include "recent_input.h"
#include "stages.h"
#include "synthesis_lattice.h"

namespace tonequiver {
TONEQUIVER_OPEN_LEVEL_NAMESPACE
namespace {

constexpr double kLowCutHz = 20.0;
// The Q of the two sections of a fourth-order Butterworth: 1 / (2 cos(π/8))
// and 1 / (2 cos(3π/8)).
constexpr double kLowCutQ[2] = {0.54119610014619698, 1.3065629648763766};
constexpr double kPi = 3.14159265358979323846;

// Short enough to follow a syllable's swell: on the margins of
// formant_estimate.h, 15 ms let hard-tuned speech's level swing by 2.4 dB and
// 8 ms by 2.1 dB (5 ms: 2.0 dB).
constexpr double kLevelPowerSeconds = 0.005;
constexpr double kLevelGainSeconds = 0.002;
// A lift that would bring the corrected voice's recent peak to half the
// input's or more rises more slowly. At an onset the dry voice comes up
// before the grains do, the target lifted the gain to its ceiling within a
// few milliseconds (1.5 … 1.9 on a high voice), and the grains then met it at
// a peak the ceiling below had to cut: the gain set anew at every sample of
// the peak's top cut the waveform flat there, a faint burst above the
// voice's band where it is otherwise silent. Over 40 ms the lift seldom
// reaches a peak the ceiling must cut (hard-tuned clips: clicks above the
// band 14 → 5, where formant correction off has none and fat1 16); below
// half the input's peak it stays quick, which hard-tuned speech needs to keep
// its syllables' level (a slow lift throughout left one phrase's 95th
// percentile of |level change| at 2.02 dB, with the half 1.27 dB).
constexpr double kLevelLiftSeconds = 0.04;
constexpr double kLevelLiftPeakShare = 0.5;
constexpr uint32_t kLevelTargetInterval = 16;
// The most the level guard lowers the gain for power (10 dB); the most it
// raises it follows the voice (levelGainCeiling, formant_estimate.h). The
// runaway and peak bounds stand against the input's recent peak, so a quiet
// syllable beside loud ones can rise well above its own level without
// reaching them; a cut of 4 dB at most left such a rise at +4.8 dB under hard
// tune, 10 dB holds it to +4.2 dB.
constexpr double kLevelGainFloor = 0.31622776601683794;
// The highest peak it lets through, against the input's recent peak (+1.9 dB).
constexpr double kPeakCeiling = 1.25;

// The smoothed power of the reconstructed pre-emphasised sample may reach this
// many times the square of the first difference's recent peak (an RMS 12 dB
// above it) before it counts as running away.
constexpr double kRunawayPowerRatio = 16.0;
// Below this power (an RMS of -100 dBFS) nothing counts as running away.
constexpr double kRunawayPowerFloor = 1e-10;
// After a runaway the lattice state is scaled by this every sample, which
// pulls every pole of the synthesis inward by the same factor.
constexpr float kDampedStateFactor = 0.996f;
constexpr uint32_t kDampedSamplesPerSecond = 10;  // 0.1 s

// Audio thread: rare path. The synthesis and every guard's memory back to
// their setup values.
void restartSynthesis(CorrectionEngine& e) {
  clearSynthesisState(e);
  e.guards.synthesisPower = 0.0;
  for (auto& state : e.guards.lowCutState) state[0] = state[1] = 0.0;
  e.guards.levelDryPower = 0.0;
  e.guards.levelWetPower = 0.0;
  e.guards.levelGain = 1.0;
  e.guards.levelTarget = 1.0;
  e.guards.recentWetPeak.clear();
  ++e.guards.synthesisRestarts;
}

// Transposed direct form II, the two sections in turn.
double lowCut(CorrectionEngine& e, double x) {
  for (int s = 0; s < 2; ++s) {
    const double* c = e.guards.lowCutCoef[s];
    double* z = e.guards.lowCutState[s];
    const double y = c[0] * x + z[0];
    z[0] = c[1] * x - c[3] * y + z[1];
    z[1] = c[2] * x - c[4] * y;
    x = y;
  }
  return x;
}

// The bounds the input's recent peak sets, taken again when it has changed.
void followInputPeak(CorrectionEngine& e) {
  const float inputPeak = e.guards.recentInputPeak.value();
  if (inputPeak == e.guards.boundsInputPeak) return;
  e.guards.boundsInputPeak = inputPeak;
  const double peak = static_cast<double>(inputPeak);
  // The square of a float's magnitude is a normal double, and scaling it by
  // a power of two commutes with its rounding: 64 (peak peak) gives the bits of
  // (64 peak) peak.
  const double peakSquared = peak * peak;
  e.guards.levelDryPowerBound = peakSquared;
  e.guards.levelWetPowerBound = kRecentPeakRatio * kRecentPeakRatio * peakSquared;
  e.guards.levelPeakCeiling = kPeakCeiling * peak;
  e.guards.levelLiftPeakBound = kLevelLiftPeakShare * peak;
  e.guards.runawaySampleBound = kRecentPeakRatio * peak;
}

// The runaway power bound the first difference's recent peak sets, taken
// again when it has changed.
void followDifferencePeak(CorrectionEngine& e) {
  const float differencePeak = e.guards.recentDifferencePeak.value();
  if (differencePeak == e.guards.boundsDifferencePeak) return;
  e.guards.boundsDifferencePeak = differencePeak;
  const double peak = static_cast<double>(differencePeak);
  e.guards.runawayPowerBound = kRunawayPowerRatio * peak * peak + kRunawayPowerFloor;
}

double levelGuard(CorrectionEngine& e, double y, double dry) {
  // Neither power may exceed what the input's recent peak allows, so a glitch
  // is forgotten as soon as it has left the recent input.
  const double a = e.guards.levelPowerAlpha;
  const double aComplement = e.guards.levelPowerAlphaComplement;
  e.guards.levelDryPower =
      std::min(e.guards.levelDryPower * a + dry * dry * aComplement, e.guards.levelDryPowerBound);
  e.guards.levelWetPower =
      std::min(e.guards.levelWetPower * a + y * y * aComplement, e.guards.levelWetPowerBound);
  // The target follows the powers every kLevelTargetInterval samples: the
  // square root and the quotient are the costly part of the guard.
  if (++e.guards.levelTargetCountdown >= kLevelTargetInterval) {
    e.guards.levelTargetCountdown = 0;
    e.guards.levelTarget = 1.0;
    if (e.guards.levelWetPower > 0.0) {
      e.guards.levelTarget = std::clamp(std::sqrt(e.guards.levelDryPower / e.guards.levelWetPower),
                                        kLevelGainFloor, e.levelGainCeiling);
    }
  }
  const double g = e.guards.levelGainAlpha;
  e.guards.recentWetPeak.push(static_cast<float>(std::fabs(y)));
  const bool liftNearsPeak =
      e.guards.levelGain * static_cast<double>(e.guards.recentWetPeak.value()) >=
      e.guards.levelLiftPeakBound;
  if (e.guards.levelTarget > e.guards.levelGain && e.guards.levelGain >= 1.0 && liftNearsPeak) {
    e.guards.levelGain = e.guards.levelGain * e.guards.levelLiftAlpha +
                         e.guards.levelTarget * e.guards.levelLiftAlphaComplement;
  } else {
    e.guards.levelGain =
        e.guards.levelGain * g + e.guards.levelTarget * e.guards.levelGainAlphaComplement;
  }
  // Peaks: the harmonics' phases turn as they move under the envelope, and a
  // narrow-formant vowel's crest factor can grow by 2 dB at the same power.
  // The gain drops at once to keep a peak within the ceiling, and recovers
  // as above.
  const double ceiling = e.guards.levelPeakCeiling;
  if (std::fabs(y) * e.guards.levelGain > ceiling) e.guards.levelGain = ceiling / std::fabs(y);
  return y * e.guards.levelGain;
}

}  // namespace

// Setup only: allocates.
void setupSynthesisGuards(CorrectionEngine& e) {
  const double rate = static_cast<double>(e.engineRate);
  const uint32_t span = 2 * e.bufSize + e.detection.lagMax;
  e.guards.recentInputPeak.resize(span);
  e.guards.recentDifferencePeak.resize(span);
  e.guards.recentWetPeak.resize(span);
  e.guards.dryPrevious = 0.0f;
  // Not a number: the first sample after the setup takes every bound.
  e.guards.boundsInputPeak = std::numeric_limits<float>::quiet_NaN();
  e.guards.boundsDifferencePeak = std::numeric_limits<float>::quiet_NaN();
  e.guards.synthesisPower = 0.0;
  e.guards.synthesisDampedSamples = 0;
  e.guards.synthesisRestarts = 0;

  for (int s = 0; s < 2; ++s) {
    double* c = e.guards.lowCutCoef[s];
    e.guards.lowCutState[s][0] = e.guards.lowCutState[s][1] = 0.0;
    if (rate <= 4.0 * kLowCutHz) {  // no band left to cut: pass through
      c[0] = 1.0;
      c[1] = c[2] = c[3] = c[4] = 0.0;
      continue;
    }
    // The bilinear transform, prewarped to the cut-off.
    const double w = 2.0 * kPi * kLowCutHz / rate;
    const double cw = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * kLowCutQ[s]);
    const double a0 = 1.0 + alpha;
    c[0] = (1.0 + cw) / 2.0 / a0;
    c[1] = -(1.0 + cw) / a0;
    c[2] = c[0];
    c[3] = -2.0 * cw / a0;
    c[4] = (1.0 - alpha) / a0;
  }

  e.guards.levelDryPower = 0.0;
  e.guards.levelWetPower = 0.0;
  e.guards.levelGain = 1.0;
  e.guards.levelTarget = 1.0;
  e.guards.levelTargetCountdown = 0;
  e.guards.levelPowerAlpha = std::exp(-1.0 / (kLevelPowerSeconds * rate));
  e.guards.levelGainAlpha = std::exp(-1.0 / (kLevelGainSeconds * rate));
  e.guards.levelLiftAlpha = std::exp(-1.0 / (kLevelLiftSeconds * rate));
  // The weights of the new sample in the three smoothings, and formantAlpha
  // in double, once here rather than at every sample. formantAlpha is set
  // before the guards.
  e.guards.levelPowerAlphaComplement = 1.0 - e.guards.levelPowerAlpha;
  e.guards.levelGainAlphaComplement = 1.0 - e.guards.levelGainAlpha;
  e.guards.levelLiftAlphaComplement = 1.0 - e.guards.levelLiftAlpha;
  e.guards.synthesisPowerAlpha = static_cast<double>(e.analysis.formantAlpha);
  e.guards.synthesisPowerAlphaComplement = 1.0 - e.guards.synthesisPowerAlpha;
}

// Audio thread, instance lock held: once per sample while formant correction
// is on, right after synthesiseFormants.
float guardFormantSynthesis(CorrectionEngine& e, float correctedSample, float drySample) {
  // Runaway: the reconstructed pre-emphasised sample against the input's first
  // difference; both leave out the integrator, whose low-frequency gain makes
  // a lowered voice legitimately louder than the input.
  const double v = e.synthesis.synthesisV;
  e.guards.synthesisPower = v * v * e.guards.synthesisPowerAlphaComplement +
                            e.guards.synthesisPower * e.guards.synthesisPowerAlpha;
  if (e.guards.synthesisDampedSamples > 0) {
    // The state after this sample's update; no passes run ahead while the
    // synthesis is damped, so the next call's passes read the scaled state.
    const double factor = static_cast<double>(kDampedStateFactor);
    e.synthesis.synthesisStateAtRest = false;
    for (uint32_t k = 0; k < e.formantOrder; ++k) {
      e.synthesis.frbState[k] *= factor;
      e.synthesis.frcState[k] *= factor;
    }
    --e.guards.synthesisDampedSamples;
  }
  followDifferencePeak(e);
  if (e.guards.synthesisPower > e.guards.runawayPowerBound) {
    restartSynthesis(e);
    // While the fade after switching on is still closed, nothing is heard, and
    // the excess comes from grains captured while the correction was off (the
    // raw voice, given its envelope a second time): restarting is enough.
    if (e.synthesis.formantMute > 0.5f)
      e.guards.synthesisDampedSamples = e.engineRate / kDampedSamplesPerSecond;
    return 0.0f;
  }

  followInputPeak(e);
  double y = lowCut(e, static_cast<double>(correctedSample));
  y = levelGuard(e, y, static_cast<double>(drySample));
  if (std::fabs(y) > e.guards.runawaySampleBound) {
    restartSynthesis(e);
    return 0.0f;
  }
  return static_cast<float>(y);
}

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
