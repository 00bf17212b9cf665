// How closely an effect's output follows its input where it should leave
// the voice alone: the depth of the null between the two, and how flat the
// output's spectrum stays against the input's.
#pragma once

#include <vector>

namespace tonequiver::hard_tune {

// 10 log10(sum in^2 / sum (out[i + lag] - in[i])^2) over the samples both
// cover, in dB; +inf when the output is the input exactly.
double nullDepthDb(const std::vector<double>& input, const std::vector<double>& output, long lag);

// The largest deviation, in dB either way, of the output's level from the
// input's in third-octave bands from 100 Hz up to `topHz` (Hann-windowed
// frames of 4096 samples, halves overlapping), output taken at i + lag.
double worstBandDeviationDb(const std::vector<double>& input, const std::vector<double>& output,
                            long lag, int rate, double topHz);

}  // namespace tonequiver::hard_tune
