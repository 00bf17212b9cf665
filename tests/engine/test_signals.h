// Test signals shared by the engine tests.
#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace tonequiver::test {

// A voice-like tone at 44100 Hz: ten harmonics at 1/k amplitudes on a
// fundamental that glides between 110 and 210 Hz at 0.9 Hz.
inline std::vector<float> voiceLike(size_t length, double level = 0.3) {
  constexpr double kRate = 44100.0;
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  std::vector<float> signal(length);
  double phase = 0.0;
  for (size_t i = 0; i < length; ++i) {
    const double f0 = 160.0 + 50.0 * std::sin(kTwoPi * 0.9 * static_cast<double>(i) / kRate);
    phase += f0 / kRate;
    double sample = 0.0;
    for (int h = 1; h <= 10; ++h) sample += std::sin(kTwoPi * h * phase) / h;
    signal[i] = static_cast<float>(level * sample);
  }
  return signal;
}

inline std::vector<double> widened(const std::vector<float>& signal) {
  return std::vector<double>(signal.begin(), signal.end());
}

}  // namespace tonequiver::test
