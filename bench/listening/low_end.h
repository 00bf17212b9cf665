// Energy an effect leaves below the audible range: a steep 20 Hz low-pass
// (4th-order Butterworth run forwards and backwards, so it shifts no phase and
// falls 48 dB per octave above 20 Hz) isolates it.
#pragma once

#include <vector>

namespace tonequiver::listening {

// Energy of `signal` below 20 Hz, in dB relative to the whole energy of `reference`.
double energyBelow20HzDb(const std::vector<double>& signal, const std::vector<double>& reference,
                         int rate);

}  // namespace tonequiver::listening
