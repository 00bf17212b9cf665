// Writes a sung vowel for the pitch-accuracy corpus: a band-limited sawtooth
// through formant resonators (the tests' sung vowel), steady or with a 5.5 Hz
// vibrato, sung a number of cents off a note, as a 32-bit float file.
//   steady_vowel VOWEL MIDI_NOTE CENTS_OFF VIBRATO_CENTS RATE SECONDS OUT.wav
//   VOWEL: narrow-ah, narrow-oh, narrow-ee, wide-ah, wide-oh or wide-ee
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

#include "mono_audio.h"
#include "sung_vowel.h"

namespace {

const testutil::Formants& formantsOf(const std::string& name) {
  if (name == "narrow-ah") return testutil::kNarrowAh;
  if (name == "narrow-oh") return testutil::kNarrowOh;
  if (name == "narrow-ee") return testutil::kNarrowEe;
  if (name == "wide-ah") return testutil::kWideAh;
  if (name == "wide-oh") return testutil::kWideOh;
  if (name == "wide-ee") return testutil::kWideEe;
  throw std::invalid_argument("unknown vowel '" + name + "'");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr,
                 "usage: steady_vowel VOWEL MIDI_NOTE CENTS_OFF VIBRATO_CENTS RATE SECONDS OUT\n");
    return 2;
  }
  try {
    testutil::SungVowel v;
    v.formants = formantsOf(argv[1]);
    v.hz = 440.0 * std::exp2((std::atof(argv[2]) - 69.0) / 12.0);
    v.cents = std::atof(argv[3]);
    v.vibratoCents = std::atof(argv[4]);
    v.rate = std::atof(argv[5]);
    v.seconds = std::atof(argv[6]);
    tonequiver::listening::MonoAudio audio;
    audio.rate = static_cast<int>(v.rate);
    audio.samples = testutil::sungVowel(v);
    tonequiver::listening::writeMonoFloat(argv[7], audio);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "steady_vowel: %s\n", e.what());
    return 1;
  }
  return 0;
}
