// The constants of the formant analysis' coefficient estimate, shared by the
// per-sample analysis and its block pipeline.
#pragma once

namespace tonequiver {

// The coefficient estimate divides the cross term by the power times a margin
// plus a regulariser. The regulariser keeps the lattice from fitting the noise
// of near-silence, and follows the input's level: it is kRegulariserShare of
// the square of the first difference's recent peak (recent_peak.h), so a
// voice sung 20 dB quieter is modelled as the loud one, where a fixed constant
// rivalled the quiet voice's power and left its formants unmodelled. The
// share stands 40 dB below the loudest power the window has seen, about where
// a fixed 0.000001 stood for a normalised voice: a quiet stretch between words
// is still regularised by the words around it.
// kRegulariserFloor, far below any voice, keeps the denominator away from 0
// in silence.
//
// The margin keeps every coefficient's magnitude below its inverse, so that
// the envelope follows the formants and not the voice's single harmonics: fitted
// to those, laid by the synthesis over harmonics that had moved, it raised the
// level by 10 dB and more, rang on at the sung pitch instead of the corrected
// one, and ran away. The higher the voice, the fewer harmonics stand under
// each formant, so the margin rises with the pitch: kLowMargin up to
// kLowMarginPitch, kHighMargin from kHighMarginPitch (an octave higher) on,
// linear in octaves between. An unvoiced sound (noise, breath, a consonant)
// has no harmonics to fit and keeps the plain estimate, kUnvoicedMargin, which
// lets the envelope follow a sharp resonance. Every tenth of margin flattens
// the formant peaks the lattice models, and what it does not model moves with
// the grains, most audibly on upward shifts.
//
// What draws the estimate onto the harmonics is the window of its power and
// cross terms: forgetting to -60 dB over 12.5 ms, it resolves lines about
// 175 Hz apart, so above 250 Hz it sees the harmonics rather than the
// envelope between them. For a voiced hop the terms therefore forget over
// kPowerWindowPeriods periods of the detected pitch when that is shorter:
// the window then blurs the spectrum over about one harmonic spacing, as a
// lag window scaled with the pitch would, and the coefficients, smoothed over
// 200 ms, average out what the shorter window follows within each period. With
// it the margin above 500 Hz is 1.15 where it was 1.35 (median "kept" of
// upward shifts of voices above 250 Hz 60 … 75 % → 83 … 86 %, no runaway).
// A voice the margin applies to still comes out quieter under a moved pitch:
// its envelope's peaks sit on the harmonics it was fitted to, and moved
// harmonics fall beside them (2 … 4 dB, steadily, over held notes). The level
// guard makes that up: for the samples a margin above kLowMargin applies to, it
// may raise the gain by up to kHighVoiceLevelGainCeiling (6 dB), where every
// other voice keeps kLevelGainCeiling (2 dB: more lifted the onsets that the
// grains place a little later than the dry voice of hard-tuned speech). As
// that loss is steady, the guard also measures those samples' level over a
// longer window (synthesis_guards.cpp), which keeps its gain from beating
// within the voice's periods.
//
// Even so the envelope keeps peaks at the sung harmonics (1 … 2 dB above the
// true envelope between them on steady vowels from 160 Hz up, whatever the
// power window), and the 200 ms coefficients follow a vibrato's harmonics
// with them: under a moved pitch those moving peaks modulate the moved,
// steady harmonics, which a listener hears as roughness (the harmonics-to-noise
// ratio of hard-tuned held notes fell by 1.0 … 1.3 dB against formant
// correction off). A voiced hop at or below kLowMarginPitch therefore smooths
// the coefficients over kLowVoiceCoefForgetPerSecond, about four vibrato
// cycles, where the peaks average out; above it the 200 ms smoothing stays,
// as a slower one made the high held notes of the demo phrase rougher.
inline constexpr double kUnvoicedMargin = 1.0;
inline constexpr double kLowMargin = 1.0;
inline constexpr double kHighMargin = 1.15;
inline constexpr double kLowMarginPitch = 250.0;   // Hz
inline constexpr double kHighMarginPitch = 500.0;  // Hz
inline constexpr double kPowerWindowPeriods = 2.0;
inline constexpr double kPowerForgetPerSecond = 80.0;                     // the setup's 12.5 ms
inline constexpr double kLowVoiceCoefForgetPerSecond = 1.25;              // -60 dB in 800 ms
inline constexpr double kLevelGainCeiling = 1.2589254117941673;           // +2 dB
inline constexpr double kHighVoiceLevelGainCeiling = 1.9952623149688795;  // +6 dB
inline constexpr double kRegulariserShare = 1e-4;
inline constexpr double kRegulariserFloor = 1e-12;

}  // namespace tonequiver
