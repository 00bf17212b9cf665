// The constants of the formant analysis' coefficient estimate, shared by the
// per-sample analysis and its block pipeline.
#pragma once

namespace tonequiver {

// The coefficient estimate divides the cross term by the power times
// kPowerMargin plus kPowerRegulariser. The constant keeps the denominator away
// from 0. The margin keeps every coefficient's magnitude below about 1/1.2 at
// every level: without it a loud narrow-band vowel drove coefficients to
// -0.99, an envelope fitted to the voice's own harmonics, which the synthesis
// then laid over harmonics that had moved (level jumps of 10 dB and more, and
// runaways); a quiet one was spared only because the constant then dominated.
inline constexpr double kPowerMargin = 1.2;
inline constexpr double kPowerRegulariser = 0.000001;

}  // namespace tonequiver
