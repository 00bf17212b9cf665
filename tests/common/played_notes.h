// A played melody for the note tests, as MIDI messages at their samples: an
// overlap, a velocity-0 note-off, a pitch bend and events inside blocks. And
// a pitch reading of the output to check it against the notes.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace testutil {

struct TimedMidi {
  int64_t frame;
  uint8_t bytes[3];
};

// Where the voice is to sit, in input time (the output lags by the latency).
struct HeldPitch {
  double seconds;
  double hz;
};

constexpr double kNoteRate = 44100.0;
constexpr double kSungHz = 196.0;

inline double keyHz(double key) {
  return 440.0 * std::pow(2.0, (key - 69.0) / 12.0);
}

// The frames are odd, so they fall inside blocks of every size but 1.
inline std::vector<TimedMidi> playedMelody() {
  return {
      {13231, {0x90, 60, 100}},     // C4
      {35281, {0x91, 64, 90}},      // E4 over it, on another channel
      {57331, {0x91, 64, 0}},       // E4 ends by a velocity-0 note-on: C4 again
      {70561, {0xE0, 0x00, 0x60}},  // bend up by one semitone (12288)
      {88201, {0x80, 60, 0}},       // C4 ends: the voice as sung
  };
}

inline std::vector<HeldPitch> playedMelodyPitches() {
  return {{0.15, kSungHz},
          {0.60, keyHz(60)},
          {1.10, keyHz(64)},
          {1.45, keyHz(60)},
          {1.80, keyHz(60 + 2.0 * 4096.0 / 8191.0)},
          {2.30, kSungHz}};
}

// A voiced tone with a few harmonics, as the input.
inline std::vector<float> sungTone(std::size_t frames) {
  std::vector<float> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kNoteRate;
    double v = 0.0;
    for (int h = 1; h <= 4; ++h)
      v += std::sin(2.0 * std::numbers::pi * kSungHz * h * t) / (2.0 * h);
    samples[i] = static_cast<float>(0.5 * v);
  }
  return samples;
}

// The pitch of `samples` over 2048 samples around `centre`: the first dip of
// the cumulative-mean normalised difference below 0.1, refined by a parabola.
inline double readPitchHz(const std::vector<float>& samples, int64_t centre) {
  constexpr int kWindow = 2048;
  constexpr int kMinLag = 40;
  constexpr int kMaxLag = 600;
  const int64_t start = centre - kWindow / 2;
  if (start < 0 || start + kWindow + kMaxLag + 1 > static_cast<int64_t>(samples.size())) return 0;
  std::vector<double> d(kMaxLag + 2, 0.0);
  for (int lag = 1; lag <= kMaxLag + 1; ++lag) {
    double sum = 0.0;
    for (int i = 0; i < kWindow; ++i) {
      const double diff = static_cast<double>(samples[static_cast<std::size_t>(start + i)]) -
                          static_cast<double>(samples[static_cast<std::size_t>(start + i + lag)]);
      sum += diff * diff;
    }
    d[static_cast<std::size_t>(lag)] = sum;
  }
  double running = 0.0;
  std::vector<double> normalised(d.size(), 1.0);
  for (std::size_t lag = 1; lag < d.size(); ++lag) {
    running += d[lag];
    normalised[lag] = running > 0.0 ? d[lag] * static_cast<double>(lag) / running : 1.0;
  }
  for (std::size_t lag = kMinLag; lag <= kMaxLag; ++lag) {
    if (normalised[lag] >= 0.1) continue;
    while (lag + 1 <= kMaxLag && normalised[lag + 1] < normalised[lag]) ++lag;
    const double a = normalised[lag - 1];
    const double b = normalised[lag];
    const double c = normalised[lag + 1];
    const double shift = (a - c) / (2.0 * (a - 2.0 * b + c));
    return kNoteRate / (static_cast<double>(lag) + shift);
  }
  return 0.0;
}

inline double centsOff(double hz, double referenceHz) {
  return 1200.0 * std::log2(hz / referenceHz);
}

}  // namespace testutil
