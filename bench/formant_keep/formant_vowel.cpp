// Writes a steady synthetic vowel for the formant measure: the harmonics of a
// fixed fundamental, each at the level and phase a cascade of formant
// resonances gives a pulse train. No vibrato, so that every
// harmonic stays in its bin and the envelope reads off cleanly.
//   formant_vowel VOWEL narrow|wide FUNDAMENTAL_HZ RATE SECONDS OUT.wav
//   VOWEL: ah, eh, ee, oh, oo
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <numbers>

#include "mono_audio.h"
#include "vowel_envelope.h"

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr,
                 "usage: formant_vowel VOWEL narrow|wide FUNDAMENTAL_HZ RATE SECONDS OUT.wav\n");
    return 2;
  }
  try {
    const auto envelope = tonequiver::formant_keep::vowelEnvelope(argv[1], argv[2]);
    const double fundamental = std::atof(argv[3]);
    tonequiver::listening::MonoAudio audio;
    audio.rate = std::atoi(argv[4]);
    const auto length = static_cast<size_t>(std::atof(argv[5]) * audio.rate);
    audio.samples.assign(length, 0.0);
    const double top = 0.45 * audio.rate;
    for (int h = 1; h * fundamental < top; ++h) {
      // A pulse train (a flat spectrum) through the resonances, as an
      // all-pole model of the voice has it.
      const double level = envelope.gain(h * fundamental);
      const double phase = envelope.phase(h * fundamental) + 0.5 * std::numbers::pi;
      const double step = 2.0 * std::numbers::pi * h * fundamental / audio.rate;
      for (size_t i = 0; i < length; ++i) {
        audio.samples[i] += level * std::sin(step * static_cast<double>(i) + phase);
      }
    }
    double peak = 0.0;
    for (double s : audio.samples) peak = std::max(peak, std::abs(s));
    const double fade = 0.02 * audio.rate;
    for (size_t i = 0; i < length; ++i) {
      const double edge = std::min(static_cast<double>(i), static_cast<double>(length - 1 - i));
      audio.samples[i] *= 0.3 / peak * std::min(1.0, edge / fade);
    }
    tonequiver::listening::writeMonoFloat(argv[6], audio);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "formant_vowel: %s\n", error.what());
    return 1;
  }
  return 0;
}
