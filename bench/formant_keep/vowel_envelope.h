// The synthetic vowels of the formant measure: four resonances per vowel, with
// the bandwidths of a strained, bright voice (narrow) or a relaxed, breathy
// one (wide). The generator sums harmonics at these levels, and the measure
// fits the outputs to the same envelope, which is known exactly here where a
// recorded voice's must be read off its own harmonics.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace tonequiver::formant_keep {

struct Resonance {
  double hz;
  double narrowHz;
  double wideHz;
};

struct VowelEnvelope {
  std::array<Resonance, 4> resonances;
  bool wide = false;

  // Magnitude of the cascade at hz: each resonance is 1 at 0 Hz and peaks
  // near its centre.
  double gain(double hz) const {
    double g = 1.0;
    for (const Resonance& r : resonances) {
      const double a = r.hz * r.hz - hz * hz;
      const double b = bandwidth(r) * hz;
      g *= r.hz * r.hz / std::sqrt(a * a + b * b);
    }
    return g;
  }

  // Phase of the cascade at hz, in radians: that of a vocal tract, whose
  // response to each glottal pulse rings down within the period.
  double phase(double hz) const {
    double p = 0.0;
    for (const Resonance& r : resonances) p -= std::atan2(bandwidth(r) * hz, r.hz * r.hz - hz * hz);
    return p;
  }

  double bandwidth(const Resonance& r) const { return wide ? r.wideHz : r.narrowHz; }
};

// VOWEL: ah, eh, ee, oh, oo; WIDTH: narrow or wide.
inline VowelEnvelope vowelEnvelope(const std::string& vowel, const std::string& width) {
  if (width != "narrow" && width != "wide") {
    throw std::invalid_argument("unknown width '" + width + "' (narrow or wide)");
  }
  const bool wide = width == "wide";
  if (vowel == "ah")
    return {{{{750, 45, 110}, {1150, 55, 130}, {2600, 70, 180}, {3400, 90, 220}}}, wide};
  if (vowel == "eh")
    return {{{{550, 40, 100}, {1800, 60, 140}, {2500, 70, 180}, {3500, 90, 220}}}, wide};
  if (vowel == "ee")
    return {{{{300, 35, 90}, {2250, 60, 150}, {3000, 80, 190}, {3700, 100, 230}}}, wide};
  if (vowel == "oh")
    return {{{{450, 40, 100}, {800, 45, 110}, {2600, 70, 180}, {3300, 90, 220}}}, wide};
  if (vowel == "oo")
    return {{{{330, 35, 90}, {900, 50, 120}, {2300, 70, 170}, {3200, 90, 220}}}, wide};
  throw std::invalid_argument("unknown vowel '" + vowel + "' (ah, eh, ee, oh, oo)");
}

// A steady vowel: the harmonics of a fixed fundamental, each at the level and
// phase the resonances give a pulse train (a flat spectrum, as an all-pole
// model of the voice has it), peaking at `peak` with 20 ms fades. No vibrato, so
// that every harmonic stays in its bin and the envelope reads off cleanly.
inline std::vector<double> steadyVowel(const VowelEnvelope& envelope, double fundamentalHz,
                                       int rate, double seconds, double peak = 0.3) {
  const auto length = static_cast<size_t>(seconds * rate);
  std::vector<double> samples(length, 0.0);
  for (int h = 1; h * fundamentalHz < 0.45 * rate; ++h) {
    const double hz = h * fundamentalHz;
    const double level = envelope.gain(hz);
    const double phase = envelope.phase(hz) + 0.5 * std::numbers::pi;
    const double step = 2.0 * std::numbers::pi * hz / rate;
    for (size_t i = 0; i < length; ++i) {
      samples[i] += level * std::sin(step * static_cast<double>(i) + phase);
    }
  }
  double largest = 0.0;
  for (double s : samples) largest = std::max(largest, std::abs(s));
  const double fade = 0.02 * rate;
  for (size_t i = 0; i < length; ++i) {
    const double edge = std::min(static_cast<double>(i), static_cast<double>(length - 1 - i));
    samples[i] *= peak / largest * std::min(1.0, edge / fade);
  }
  return samples;
}

}  // namespace tonequiver::formant_keep
