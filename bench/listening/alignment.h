// Finds how far an effect's output lags its input, so that the measures compare
// the same stretch of voice even when the effect delays or pitch-shifts it.
#pragma once

#include <vector>

namespace tonequiver::listening {

// The lag L in [-maxLag, maxLag] that best lines output[i + L] up with input[i]:
// first by cross-correlating 20 ms level envelopes (robust to a changed pitch),
// then refined to the sample by cross-correlating the signals near that lag.
long findLag(const std::vector<double>& input, const std::vector<double>& output, long maxLag,
             int rate);

}  // namespace tonequiver::listening
