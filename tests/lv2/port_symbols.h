// The control ports' symbols, by which LV2 hosts store settings and lv2file
// takes values: part of the plug-in's interface, so pinned here.
#pragma once

#include <string>

namespace lv2test {

// An entry's place is its parameter index, as portOptions looks up kSymbols[setting.index], so the
// order matters as much as the spelling. The notes run from "a" at 3 to "ab" at 14, with
// "correction_strength" next at 15. Swapping "bb" and "b" would send the snap meant for B to Bb.
// Indices must stay within 0..26, since the lookup has no check, and a dropped entry would still
// compile, leaving an empty string at the end.
inline const std::string kSymbols[27] = {"concert_a_ref",
                                         "fixed_pitch",
                                         "pull_to_fixed_pitch",
                                         "a",
                                         "bb",
                                         "b",
                                         "c",
                                         "db",
                                         "d",
                                         "eb",
                                         "e",
                                         "f",
                                         "gb",
                                         "g",
                                         "ab",
                                         "correction_strength",
                                         "correction_smoothness",
                                         "pitch_shift",
                                         "output_scale_rotate",
                                         "lfo_depth",
                                         "lfo_rate",
                                         "lfo_shape",
                                         "lfo_symmetry",
                                         "lfo_quantise",
                                         "formant_correction",
                                         "formant_warp",
                                         "mix"};

}  // namespace lv2test
