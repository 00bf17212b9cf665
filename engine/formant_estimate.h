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
// the grains, most audibly on upward shifts and downward "Formant warp". With
// the level guard's deeper and quicker cut (synthesis_guards.cpp) and the
// coefficients smoothed over 200 ms (engine_setup.cpp), voices up to 250 Hz
// keep the plain estimate and the margin rises to 1.35 at 500 Hz: hard-tuned
// speech keeps its level (95th percentile of its change at most 1.8 dB),
// where 1.05 at low pitch with coefficients twice as quick reached 2.0 dB and
// held low voices' upward shifts to three quarters of the formant shift.
inline constexpr double kUnvoicedMargin = 1.0;
inline constexpr double kLowMargin = 1.0;
inline constexpr double kHighMargin = 1.35;
inline constexpr double kLowMarginPitch = 250.0;   // Hz
inline constexpr double kHighMarginPitch = 500.0;  // Hz
inline constexpr double kRegulariserShare = 1e-4;
inline constexpr double kRegulariserFloor = 1e-12;

}  // namespace tonequiver
