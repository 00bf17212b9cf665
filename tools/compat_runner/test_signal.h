// The runner's input: a voice-like harmonic tone that holds an off-key pitch,
// glides upward and holds again, so that correction has something to do.
// It is made with additions and multiplications only (no sin, pow or exp from
// the C runtime), so Windows and Linux feed the plug-in bit-identical samples.
#pragma once

#include <vector>

namespace compat {

constexpr double kTestRate = 44100.0;

// setup only: allocates
std::vector<float> makeTestSignal(double sampleRate = kTestRate);

// sin(2·pi·cycles), to within 1e-13, from arithmetic only.
double sineOfCycles(double cycles);

}  // namespace compat
