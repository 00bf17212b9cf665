// Pitches as the user reads them: a note name with its octave and the
// deviation in cents, relative to the concert-A reference in use.
#pragma once

#include <string>

namespace tonequiver::cli {

// Semitones relative to A4 (the reference) of a frequency.
double semitonesFromA4(double hz, double referenceA);

struct NearestNote {
  std::string name;  // "C4", "Bb3"
  long cents;        // -50 .. +50
};

// The equal-tempered note nearest to a pitch in semitones relative to A4.
NearestNote nearestNote(double semitones);

// "C4 +12", "Bb3 -40", "A4 +0".
std::string noteWithCents(double semitones);

// "C4" for the nearest equal-tempered note of a whole-number MIDI note.
std::string noteName(int midiNote);

}  // namespace tonequiver::cli
