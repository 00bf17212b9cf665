/*
 * Converts frequencies to semitones around a reference A and turns those into note names with a
 * signed rest in cents, by way of MIDI numbers.
 */
#include "note_names.h"

#include <cmath>
#include <cstdio>

#include "parameter_description.h"

namespace tonequiver::cli {

double semitonesFromA4(double hz, double referenceA) {
  return 12.0 * std::log2(hz / referenceA);
}

std::string noteName(int midiNote) {
  // Adding 12 keeps the class in 0 … 11 below A4: key 60 gives -9, then 3.
  const int pitchClass = ((midiNote - 69) % 12 + 12) % 12;
  // MIDI octaves change at C, three semitones above A.
  const int octave = (midiNote >= 0 ? midiNote / 12 : (midiNote - 11) / 12) - 1;
  return std::string(kPitchClassNames[static_cast<size_t>(pitchClass)]) + std::to_string(octave);
}

NearestNote nearestNote(double semitones) {
  const double midi = 69.0 + semitones;
  const int nearest = static_cast<int>(std::lround(midi));
  // 3.4 semitones make 72.4, hence note 72 and +40 cents.
  return {noteName(nearest), std::lround((midi - nearest) * 100.0)};
}

std::string noteWithCents(double semitones) {
  const NearestNote note = nearestNote(semitones);
  char text[32];
  std::snprintf(text, sizeof text, "%s %+ld", note.name.c_str(), note.cents);
  return text;
}

}  // namespace tonequiver::cli
