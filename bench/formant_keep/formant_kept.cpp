// Prints how much of a pitch shift's formant movement an effect undid
// (kept_measure.h): the pitch shift and the formant shift in semitones, "kept"
// in percent and the rms misfit of the envelope at the best scale in dB.
//   formant_kept INPUT OUTPUT FUNDAMENTAL_GUESS_HZ PITCH_SHIFT_SEMITONES [VOWEL WIDTH]
// With VOWEL and WIDTH (a synthetic vowel, vowel_envelope.h), the output is
// fitted to the envelope the vowel was made with.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "kept_measure.h"
#include "mono_audio.h"

int main(int argc, char** argv) {
  if (argc != 5 && argc != 7) {
    std::fprintf(stderr,
                 "usage: formant_kept INPUT OUTPUT FUNDAMENTAL_GUESS_HZ SEMITONES [VOWEL WIDTH]\n");
    return 2;
  }
  try {
    const auto input = tonequiver::listening::readMono(argv[1]);
    const auto output = tonequiver::listening::readMono(argv[2]);
    if (input.rate != output.rate) {
      std::fprintf(stderr, "formant_kept: the two files have different rates\n");
      return 1;
    }
    namespace fk = tonequiver::formant_keep;
    const double fundamental = std::atof(argv[3]);
    const double shift = std::atof(argv[4]);
    const auto result =
        argc == 7
            ? fk::measureKept(
                  fk::vowelEnvelope(argv[5], argv[6]), output.samples, output.rate,
                  fk::measureHarmonics(input.samples, input.rate, fundamental).fundamentalHz, shift)
            : fk::measureKept(input.samples, output.samples, input.rate, fundamental, shift);
    // "nan" where the envelope fitted no scale, whatever sign the NaN has.
    const auto shown = [](double value) { return std::isnan(value) ? std::nan("") : value; };
    std::printf("%.2f %.2f %.1f %.2f\n", result.pitchShiftSemitones,
                shown(result.formantShiftSemitones), shown(100.0 * result.kept), result.fitErrorDb);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "formant_kept: %s\n", error.what());
    return 1;
  }
  return 0;
}
