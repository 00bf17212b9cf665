// The sung-like phrase the benchmarks run: a harmonic source with vibrato
// gliding between notes, and the silence after a loud note of it.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace testutil {

// Ten harmonics falling as 1/k², a fifth apart every second, 0.3 semitones
// sharp, with a 1 % vibrato at 5.5 Hz.
inline std::vector<double> sungLike(double rate, double seconds) {
  std::vector<double> signal(static_cast<size_t>(rate * seconds));
  double phase = 0.0;
  for (size_t i = 0; i < signal.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double note = 57.0 + 5.0 * std::floor(std::fmod(t, 2.0)) + 0.3;
    const double f0 =
        440.0 * std::pow(2.0, (note - 69.0) / 12.0) * (1.0 + 0.01 * std::sin(2.0 * M_PI * 5.5 * t));
    phase += f0 / rate;
    double s = 0.0;
    for (int k = 1; k <= 10; ++k) s += std::sin(2.0 * M_PI * k * phase) / (k * k);
    signal[i] = 0.4 * s;
  }
  return signal;
}

// Half a second of a loud note, then silence.
inline std::vector<double> silenceAfterNote(double rate, double seconds) {
  std::vector<double> signal = sungLike(rate, 0.5);
  signal.resize(static_cast<size_t>(rate * seconds), 0.0);
  return signal;
}

}  // namespace testutil
