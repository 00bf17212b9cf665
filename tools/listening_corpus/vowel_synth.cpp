// Writes a synthetic sung vowel for the listening corpus: a glottal-like pulse
// train with vibrato, sung a given number of cents off a note, through narrow
// formant resonators. Narrow formants are what make an envelope-restoring
// effect misbehave when the harmonics move under them, so the bandwidths here
// are narrower than a real voice's. The output is fully deterministic.
//   vowel_synth VOWEL MIDI_NOTE CENTS_OFF RATE SECONDS OUT.wav [VIBRATO_CENTS]
//   VOWEL: ah, oh or ee; VIBRATO_CENTS: the vibrato's depth (default 25)
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "mono_audio.h"

namespace {

using tonequiver::listening::MonoAudio;

struct Formant {
  double hz;
  double bandwidthHz;
};
using Vowel = std::array<Formant, 4>;

// Sung-vowel formants, with bandwidths of a few tens of hertz.
Vowel vowelFormants(const std::string& name) {
  if (name == "ah") return {{{750, 40}, {1150, 50}, {2600, 70}, {3400, 90}}};
  if (name == "oh") return {{{450, 35}, {800, 45}, {2600, 70}, {3300, 90}}};
  if (name == "ee") return {{{300, 30}, {2250, 60}, {3000, 80}, {3700, 100}}};
  throw std::invalid_argument("unknown vowel '" + name + "' (ah, oh or ee)");
}

// One period of a Rosenberg-like glottal flow: a raised-cosine opening over 40 %
// of the period, a quarter-cosine closing over 16 %, closed for the rest.
double glottalFlow(double phase) {
  constexpr double kOpen = 0.40;
  constexpr double kClose = 0.16;
  if (phase < kOpen) return 0.5 * (1.0 - std::cos(std::numbers::pi * phase / kOpen));
  if (phase < kOpen + kClose) return std::cos(0.5 * std::numbers::pi * (phase - kOpen) / kClose);
  return 0.0;
}

// Two-pole resonator with unity gain at its centre frequency.
class Resonator {
 public:
  Resonator(Formant formant, double rate) {
    const double r = std::exp(-std::numbers::pi * formant.bandwidthHz / rate);
    const double w = 2.0 * std::numbers::pi * formant.hz / rate;
    a1_ = -2.0 * r * std::cos(w);
    a2_ = r * r;
    gain_ = (1.0 - r) * std::sqrt(1.0 - 2.0 * r * std::cos(2.0 * w) + r * r);
  }
  double process(double x) {
    const double y = gain_ * x - a1_ * y1_ - a2_ * y2_;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double a1_ = 0, a2_ = 0, gain_ = 0, y1_ = 0, y2_ = 0;
};

// Level envelope: silence, a short attack, the held note, a release, silence.
double envelope(double t, double seconds) {
  constexpr double kLead = 0.3, kAttack = 0.08, kRelease = 0.12;
  const double end = seconds - kLead;
  if (t < kLead || t >= end) return 0.0;
  if (t < kLead + kAttack) return (t - kLead) / kAttack;
  if (t > end - kRelease) return (end - t) / kRelease;
  return 1.0;
}

constexpr double kDefaultVibratoCents = 25.0;

MonoAudio sing(const Vowel& vowel, double midiNote, double centsOff, int rate, double seconds,
               double vibratoCents) {
  constexpr double kVibratoHz = 5.3;
  constexpr double kPeak = 0.7079;  // -3 dBFS
  MonoAudio audio{rate, std::vector<double>(static_cast<size_t>(seconds * rate))};
  std::vector<Resonator> resonators;
  for (const Formant& f : vowel) resonators.emplace_back(f, rate);
  double phase = 0.0, previousFlow = 0.0, peak = 0.0;
  for (size_t i = 0; i < audio.samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // The vibrato grows in over the first second of the note, as singers do.
    const double vibrato =
        vibratoCents * std::min(1.0, t) * std::sin(2.0 * std::numbers::pi * kVibratoHz * t);
    const double cents = 100.0 * (midiNote - 69.0) + centsOff + vibrato;
    phase += 440.0 * std::pow(2.0, cents / 1200.0) / rate;
    phase -= std::floor(phase);
    const double flow = glottalFlow(phase);
    // The lips radiate the flow's derivative.
    double s = (flow - previousFlow) * envelope(t, seconds);
    previousFlow = flow;
    for (Resonator& r : resonators) s = r.process(s);
    audio.samples[i] = s;
    peak = std::max(peak, std::abs(s));
  }
  if (peak > 0.0)
    for (double& s : audio.samples) s *= kPeak / peak;
  return audio;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7 && argc != 8) {
    std::fprintf(stderr,
                 "usage: vowel_synth ah|oh|ee MIDI_NOTE CENTS_OFF RATE SECONDS OUT.wav "
                 "[VIBRATO_CENTS]\n");
    return 2;
  }
  try {
    const Vowel vowel = vowelFormants(argv[1]);
    const double vibratoCents = argc == 8 ? std::stod(argv[7]) : kDefaultVibratoCents;
    const MonoAudio audio = sing(vowel, std::stod(argv[2]), std::stod(argv[3]), std::stoi(argv[4]),
                                 std::stod(argv[5]), vibratoCents);
    tonequiver::listening::writeMonoFloat(argv[6], audio);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vowel_synth: %s\n", e.what());
    return 1;
  }
  return 0;
}
