// The constants of the formant analysis' coefficient estimate, shared by the
// per-sample analysis and its block pipeline.
#pragma once

namespace tonequiver {

// The coefficient estimate divides the cross term by the power times a margin
// plus kPowerRegulariser. The constant keeps the denominator away from 0. The
// margin keeps every coefficient's magnitude below its inverse, so that the
// envelope follows the formants and not the voice's single harmonics: fitted
// to those, laid by the synthesis over harmonics that had moved, it raised the
// level by 10 dB and more, rang on at the sung pitch instead of the corrected
// one, and ran away. The higher the voice, the fewer harmonics stand under
// each formant, so the margin rises with the pitch: kLowMargin up to
// kLowMarginPitch, kHighMargin from kHighMarginPitch (an octave higher) on,
// linear in octaves between. An unvoiced sound (noise, breath, a consonant)
// has no harmonics to fit and keeps the plain estimate, kUnvoicedMargin, which
// lets the envelope follow a sharp resonance. A quiet voice was spared only
// because the constant then dominated.
inline constexpr double kUnvoicedMargin = 1.0;
inline constexpr double kLowMargin = 1.2;
inline constexpr double kHighMargin = 2.0;
inline constexpr double kLowMarginPitch = 250.0;   // Hz
inline constexpr double kHighMarginPitch = 500.0;  // Hz
inline constexpr double kPowerRegulariser = 0.000001;

}  // namespace tonequiver
