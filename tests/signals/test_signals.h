// Test signals shared by the engine tests.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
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

// voiceLike with a breath of noise 50 dB below its level, from a fixed
// generator: ten clean harmonics are predicted almost exactly by a lattice of
// twelve stages, which leaves a residual at the level of its roundings; a
// sung voice always carries some noise.
inline std::vector<float> breathyVoiceLike(size_t length, double level = 0.3) {
  std::vector<float> signal = voiceLike(length, level);
  uint32_t state = 12345u;
  for (float& sample : signal) {
    state = state * 1664525u + 1013904223u;  // a linear congruential generator
    const double unit = static_cast<double>(state) / 4294967296.0 * 2.0 - 1.0;
    sample = static_cast<float>(static_cast<double>(sample) + 0.00316 * level * unit);
  }
  return signal;
}

// A vowel's first two resonances (formants), Hz.
struct Vowel {
  const char* name;
  double formant1, formant2;
};
inline constexpr Vowel kAh{"ah", 730.0, 1090.0};
inline constexpr Vowel kOh{"oh", 570.0, 840.0};
inline constexpr Vowel kOo{"oo", 300.0, 870.0};

// A steady sung vowel at 44100 Hz: every harmonic of `f0` below 5 kHz, falling
// as 1/k and shaped by the vowel's two resonances (bandwidth 80 Hz plus 5 %),
// with the second harmonic scaled by `secondHarmonic`. Peaks stay below `level`.
inline std::vector<float> vowelTone(double f0, const Vowel& vowel, size_t length,
                                    double secondHarmonic = 1.0, double level = 0.5) {
  constexpr double kRate = 44100.0;
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  const int harmonics = static_cast<int>(5000.0 / f0);
  std::vector<double> amplitude(static_cast<size_t>(harmonics) + 1, 0.0);
  double sum = 0.0;
  for (int k = 1; k <= harmonics; ++k) {
    const double f = k * f0;
    double gain = (k == 2 ? secondHarmonic : 1.0) / k;
    for (const double formant : {vowel.formant1, vowel.formant2}) {
      const double x = f / formant;
      const double damping = f * (80.0 + 0.05 * formant) / (formant * formant);
      gain /= std::sqrt((1.0 - x * x) * (1.0 - x * x) + damping * damping);
    }
    amplitude[static_cast<size_t>(k)] = gain;
    sum += gain;
  }
  std::vector<float> signal(length);
  for (size_t i = 0; i < length; ++i) {
    const double phase = kTwoPi * f0 * static_cast<double>(i) / kRate;
    double sample = 0.0;
    // Spread start phases keep the waveform from piling up into one spike.
    for (int k = 1; k <= harmonics; ++k) {
      sample += amplitude[static_cast<size_t>(k)] * std::sin(k * phase + 0.7 * k * k);
    }
    signal[i] = static_cast<float>(level * sample / sum);
  }
  return signal;
}

inline std::vector<double> widened(const std::vector<float>& signal) {
  return std::vector<double>(signal.begin(), signal.end());
}

}  // namespace tonequiver::test
