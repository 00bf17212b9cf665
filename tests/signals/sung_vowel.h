// A sung vowel for the tests: a band-limited sawtooth with vibrato through
// narrow two-pole resonators (the formants), normalised to a given peak.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace testutil {

struct SungVowel {
  double rate = 44100.0;
  double hz = 220.0;           // the note
  double cents = 0.0;          // how far off it is sung
  double vibratoCents = 25.0;  // depth of a 5.5 Hz vibrato
  double seconds = 3.0;
  double peak = 0.5;
  bool fades = true;                                // 50 ms fade in and out
  std::vector<std::pair<double, double>> formants;  // centre and bandwidth, Hz
};

// Formant sets (centre, bandwidth in Hz): narrow ones as the listening corpus
// sings them, and wider ones nearer a speaking voice's.
using Formants = std::vector<std::pair<double, double>>;
inline const Formants kNarrowAh = {{750, 40}, {1150, 50}, {2600, 70}, {3400, 90}};
inline const Formants kNarrowOh = {{450, 35}, {800, 45}, {2600, 70}, {3300, 90}};
inline const Formants kNarrowEe = {{300, 30}, {2250, 60}, {3000, 80}, {3700, 100}};
inline const Formants kWideAh = {{750, 120}, {1150, 150}, {2600, 200}};
inline const Formants kWideOh = {{450, 100}, {800, 120}, {2600, 200}};
inline const Formants kWideEe = {{300, 90}, {2250, 150}, {3000, 200}};

inline std::vector<double> sungVowel(const SungVowel& v) {
  constexpr double kPi = std::numbers::pi;
  const auto frames = static_cast<size_t>(v.rate * v.seconds);
  std::vector<double> y1(v.formants.size()), y2(v.formants.size());
  std::vector<double> signal(frames);
  double phase = 0.0, peak = 0.0;
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / v.rate;
    const double f0 =
        v.hz * std::exp2((v.cents + v.vibratoCents * std::sin(2.0 * kPi * 5.5 * t)) / 1200.0);
    phase = std::fmod(phase + 2.0 * kPi * f0 / v.rate, 2.0 * kPi);
    double x = 0.0;
    for (int h = 1; h * f0 < 0.45 * v.rate && h * f0 < 15000.0; ++h) x += std::sin(h * phase) / h;
    for (size_t f = 0; f < v.formants.size(); ++f) {
      const auto [centre, bandwidth] = v.formants[f];
      const double radius = std::exp(-kPi * bandwidth / v.rate);
      const double a1 = 2.0 * radius * std::cos(2.0 * kPi * centre / v.rate);
      const double a2 = -radius * radius;
      const double y = (1.0 - a1 - a2) * x + a1 * y1[f] + a2 * y2[f];
      y2[f] = y1[f];
      y1[f] = y;
      x = y;
    }
    const double fade = v.fades ? std::min({1.0, t / 0.05, (v.seconds - t) / 0.05}) : 1.0;
    signal[i] = fade * x;
    peak = std::max(peak, std::fabs(signal[i]));
  }
  for (double& x : signal) x *= v.peak / peak;
  return signal;
}

// A vowel without fades, for measures that need its pitch from the first
// sample on: steady, or with a vibrato of `vibratoCents`.
inline std::vector<double> unfadedVowel(double rate, double hz, const Formants& formants,
                                        double seconds, double vibratoCents = 0.0) {
  SungVowel v;
  v.rate = rate;
  v.hz = hz;
  v.vibratoCents = vibratoCents;
  v.seconds = seconds;
  v.fades = false;
  v.formants = formants;
  return sungVowel(v);
}

}  // namespace testutil
