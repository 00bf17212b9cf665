// Pitches as the user reads them: a note name with its octave and the
// deviation in cents, relative to the concert-A reference in use, spelt with
// the sharps or the flats of the scale in use.
#pragma once

#include <array>
#include <string>

namespace tonequiver::cli {

// Semitones relative to A4 (the reference) of a frequency.
double semitonesFromA4(double hz, double referenceA);

// How the five pitch classes between the natural notes are written.
enum class Accidentals { flats, sharps };

// The spelling a musician would use for a scale (pitch classes upward from A)
// and the key it was given in ("" when none): a key written with '#' or 'b'
// decides; otherwise the spelling that names the scale's notes with the fewer
// repeated letters (F# in D major, Bb in F major, G# in A harmonic minor), and
// on a tie the key's own signature (sharps for G, D, A, E and B, flats else).
Accidentals accidentalsFor(const std::array<bool, 12>& members, const std::string& key);

struct NearestNote {
  std::string name;  // "C4", "Bb3"
  long cents;        // -50 .. +50
};

// The equal-tempered note nearest to a pitch in semitones relative to A4.
NearestNote nearestNote(double semitones, Accidentals accidentals = Accidentals::flats);

// "C4 +12", "Bb3 -40", "A4 +0".
std::string noteWithCents(double semitones, Accidentals accidentals = Accidentals::flats);

// "C4" for the nearest equal-tempered note of a whole-number MIDI note.
std::string noteName(int midiNote, Accidentals accidentals = Accidentals::flats);

}  // namespace tonequiver::cli
