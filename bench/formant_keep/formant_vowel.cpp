// Writes a steady synthetic vowel for the formant measure (vowel_envelope.h).
//   formant_vowel VOWEL narrow|wide FUNDAMENTAL_HZ RATE SECONDS OUT.wav
//   VOWEL: ah, eh, ee, oh, oo
#include <cstdio>
#include <cstdlib>
#include <exception>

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
    audio.samples = tonequiver::formant_keep::steadyVowel(envelope, fundamental, audio.rate,
                                                          std::atof(argv[5]));
    tonequiver::listening::writeMonoFloat(argv[6], audio);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "formant_vowel: %s\n", error.what());
    return 1;
  }
  return 0;
}
