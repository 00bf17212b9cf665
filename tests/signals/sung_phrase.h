// A sung-like test phrase: six notes of a melody, each a little off its
// pitch, joined by short glides, with vibrato, a falling harmonic spectrum
// and a breath between two of them.
#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace lv2test {

inline std::vector<float> sungPhrase(double rate, double seconds = 2.4) {
  // MIDI notes and their detuning in cents: C4 D4 E4 G4 E4 C4, sung off-key.
  constexpr double kNotes[] = {60, 62, 64, 67, 64, 60};
  constexpr double kCents[] = {+35, -28, +22, -40, +30, -25};
  constexpr std::size_t kNoteCount = std::size(kNotes);
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  const auto length = static_cast<std::size_t>(seconds * rate);
  const double noteLength = seconds / kNoteCount;
  std::vector<float> samples(length);
  double phase = 0.0;
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / rate;
    const auto note = std::min(static_cast<std::size_t>(t / noteLength), kNoteCount - 1);
    const double inNote = t - static_cast<double>(note) * noteLength;
    double midi = kNotes[note] + kCents[note] / 100.0;
    if (note > 0 && inNote < 0.04) {  // a 40 ms glide from the previous note
      const double from = kNotes[note - 1] + kCents[note - 1] / 100.0;
      midi = from + (midi - from) * inNote / 0.04;
    }
    midi += 0.2 * std::sin(kTwoPi * 5.5 * t);  // vibrato of 20 cents
    phase += 440.0 * std::pow(2.0, (midi - 69.0) / 12.0) / rate;
    double sample = 0.0;
    for (int h = 1; h <= 12; ++h) sample += std::sin(kTwoPi * h * phase) / (h * std::sqrt(h));
    // Each note swells in and fades; the third ends in a breath (silence).
    const double envelope = std::sin(std::numbers::pi * inNote / noteLength);
    const bool breath = note == 2 && inNote > 0.7 * noteLength;
    samples[i] = static_cast<float>(breath ? 0.0 : 0.25 * envelope * sample);
  }
  return samples;
}

}  // namespace lv2test
