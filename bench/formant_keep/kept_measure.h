// How much of a pitch shift's formant movement an effect undoes ("kept"),
// measured from outside: the input's spectral envelope, read off its
// harmonics, is laid over the output's harmonics at every frequency scale on
// a fine grid, and the scale where it fits best is how far the formants moved.
// 100 % means the formants stayed where they were, 0 % that they moved with
// the pitch, as a tape played faster or slower would move them.
#pragma once

#include <vector>

#include "vowel_envelope.h"

namespace tonequiver::formant_keep {

// Harmonic levels of a steady voiced sound: the mean power spectrum of its
// middle part, read at the harmonics of a fundamental refined near a guess.
struct HarmonicLevels {
  double fundamentalHz = 0.0;
  std::vector<double> levelsDb;  // harmonic 1, 2, ... up to the analysed band
};

HarmonicLevels measureHarmonics(const std::vector<double>& samples, int rate,
                                double fundamentalGuessHz);

// The shifts are the ones measured: the pitch's from the two fundamentals.
struct KeptResult {
  double pitchShiftSemitones = 0.0;
  double formantShiftSemitones = 0.0;  // how far the envelope moved
  double kept = 0.0;                   // 1 − formant shift / pitch shift
  double fitErrorDb = 0.0;             // rms misfit at the best scale
};

// The best-fitting scale of the input's envelope over the output's, both
// smoothed to the wider harmonic spacing.
KeptResult measureKept(const HarmonicLevels& input, const HarmonicLevels& output);

// A synthetic vowel's output fitted to the envelope it was made with, which
// a sparse set of harmonics (a high voice) does not pin down on its own.
KeptResult measureKept(const VowelEnvelope& envelope, const std::vector<double>& output, int rate,
                       double fundamentalHz, double pitchShiftSemitones);

// Both steps from the two signals; the output's fundamental is looked for
// within a semitone of the input's moved by the pitch shift asked for.
KeptResult measureKept(const std::vector<double>& input, const std::vector<double>& output,
                       int rate, double fundamentalGuessHz, double pitchShiftSemitones);

}  // namespace tonequiver::formant_keep
