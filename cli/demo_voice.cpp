#include "demo_voice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace tonequiver::cli {
namespace {

struct SungNote {
  double midiNote;
  double centsOffKey;  // how far the singer misses the note
  double seconds;
  int vowel;  // index into kVowels
};

// Do re mi sol mi re do, in C major, every note missed by a quarter to half
// a semitone.
constexpr SungNote kPhrase[] = {
    {60, +38, 0.50, 0}, {62, -42, 0.45, 1}, {64, +30, 0.45, 2}, {67, -35, 0.60, 0},
    {64, +45, 0.40, 3}, {62, -30, 0.40, 1}, {60, +25, 0.80, 0},
};

struct Vowel {
  double frequency[4];
  double bandwidth[4];
};

// Formant frequencies and bandwidths (Hz) of an adult voice.
constexpr Vowel kVowels[] = {
    {{730, 1090, 2440, 3400}, {80, 90, 120, 250}},  // "ah"
    {{570, 840, 2410, 3400}, {70, 80, 120, 250}},   // "oh"
    {{530, 1840, 2480, 3500}, {60, 90, 120, 250}},  // "eh"
    {{300, 870, 2240, 3400}, {60, 80, 120, 250}},   // "oo"
};

constexpr double kLeadIn = 0.15;
constexpr double kTail = 0.35;
constexpr double kGlideSeconds = 0.08;
constexpr double kVibratoHz = 5.5;
constexpr double kVibratoCents = 22.0;
constexpr double kVibratoDelay = 0.20;

// A two-pole resonator with unity gain at 0 Hz; cascaded, they shape the
// source's spectrum like a vocal tract.
struct Resonator {
  double y1 = 0.0;
  double y2 = 0.0;
  double run(double x, double frequency, double bandwidth) {
    const double r = std::exp(-std::numbers::pi * bandwidth / kDemoSampleRate);
    const double b = 2.0 * r * std::cos(2.0 * std::numbers::pi * frequency / kDemoSampleRate);
    const double c = -r * r;
    const double y = (1.0 - b - c) * x + b * y1 + c * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
};

double smoothStep(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3.0 - 2.0 * x);
}

// The sung pitch (MIDI note, fractional), the vowel mix and the loudness at
// time t.
struct Control {
  double midi;
  Vowel vowel;
  double level;
};

Control controlAt(double t) {
  double start = kLeadIn;
  size_t index = 0;
  const size_t count = std::size(kPhrase);
  while (index + 1 < count && t >= start + kPhrase[index].seconds) {
    start += kPhrase[index].seconds;
    ++index;
  }
  const SungNote& note = kPhrase[index];
  const double intoNote = t - start;
  const auto pitchOf = [](const SungNote& n) { return n.midiNote + n.centsOffKey / 100.0; };

  double midi = pitchOf(note);
  Vowel vowel = kVowels[note.vowel];
  if (index > 0 && intoNote < kGlideSeconds) {
    // Glide in from the previous note, the vowel moving with it.
    const SungNote& previous = kPhrase[index - 1];
    const double w = smoothStep(intoNote / kGlideSeconds);
    midi = pitchOf(previous) + w * (midi - pitchOf(previous));
    for (int k = 0; k < 4; ++k) {
      const Vowel& from = kVowels[previous.vowel];
      vowel.frequency[k] = from.frequency[k] + w * (vowel.frequency[k] - from.frequency[k]);
      vowel.bandwidth[k] = from.bandwidth[k] + w * (vowel.bandwidth[k] - from.bandwidth[k]);
    }
  } else if (index == 0) {
    midi -= 0.6 * (1.0 - smoothStep(intoNote / 0.12));  // a scoop up into the first note
  }
  const double vibratoDepth = smoothStep((intoNote - kVibratoDelay) / 0.25) * kVibratoCents;
  midi += vibratoDepth / 100.0 * std::sin(2.0 * std::numbers::pi * kVibratoHz * intoNote);

  const double end = kLeadIn + [] {
    double total = 0.0;
    for (const SungNote& n : kPhrase) total += n.seconds;
    return total;
  }();
  double level = smoothStep((t - kLeadIn) / 0.05) * (1.0 - smoothStep((t - end + 0.15) / 0.15));
  // A breath between the fourth and fifth notes.
  const double breath = kLeadIn + 0.50 + 0.45 + 0.45 + 0.60;
  level *= 1.0 - 0.85 * (1.0 - smoothStep(std::fabs(t - breath) / 0.04));
  return {midi, vowel, level};
}

}  // namespace

std::vector<double> synthesiseDemoPhrase() {
  double phraseSeconds = kLeadIn + kTail;
  for (const SungNote& note : kPhrase) phraseSeconds += note.seconds;
  const size_t frames = static_cast<size_t>(phraseSeconds * kDemoSampleRate);
  std::vector<double> samples(frames);

  Resonator tract[4];
  double phase = 0.0;  // radians of the fundamental
  uint32_t noiseState = 0x2545f491u;
  const double cutoff = 0.45 * kDemoSampleRate;
  constexpr double kFadeHz = 2000.0;
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kDemoSampleRate;
    const Control control = controlAt(t);
    const double f0 = 440.0 * std::pow(2.0, (control.midi - 69.0) / 12.0);
    phase += 2.0 * std::numbers::pi * f0 / kDemoSampleRate;
    if (phase > 2.0 * std::numbers::pi) phase -= 2.0 * std::numbers::pi;

    // Band-limited source: harmonics falling at 6 dB per octave, faded out
    // towards the cutoff so that none pops in or out as the pitch moves;
    // sin(k phase) by the Chebyshev recurrence.
    const double twoCos = 2.0 * std::cos(phase);
    double previous = 0.0;
    double current = std::sin(phase);
    double source = 0.0;
    for (int k = 1; k * f0 < cutoff; ++k) {
      const double above = k * f0 - (cutoff - kFadeHz);
      const double weight = above > 0.0 ? (1.0 - above / kFadeHz) / k : 1.0 / k;
      source += weight * current;
      const double next = twoCos * current - previous;
      previous = current;
      current = next;
    }
    // A little breath noise, from a fixed-seed generator.
    noiseState = noiseState * 1664525u + 1013904223u;
    const double noise = static_cast<double>(noiseState >> 8) / 8388608.0 - 1.0;
    double x = control.level * (source + 0.02 * noise);
    for (int k = 0; k < 4; ++k) {
      x = tract[k].run(x, control.vowel.frequency[k], control.vowel.bandwidth[k]);
    }
    samples[i] = x;
  }

  double peak = 0.0;
  for (const double s : samples) peak = std::max(peak, std::fabs(s));
  if (peak > 0.0) {
    for (double& s : samples) s *= 0.5 / peak;
  }
  return samples;
}

}  // namespace tonequiver::cli
