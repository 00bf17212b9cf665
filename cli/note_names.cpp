/*
 * Converts frequencies to semitones from A4, turns semitones or MIDI numbers into note names, and
 * picks the sharp or flat spelling for a scale. noteWithCents builds on nearestNote and that on
 * noteName, which takes its letters from pitchClassName, so a pitch is spelt alike whichever way
 * it was reached. Nothing is kept between calls.
 */
#include "note_names.h"

#include <cmath>
#include <cstdio>

#include "parameter_description.h"

namespace tonequiver::cli {
namespace {

// Pitch classes upward from A, written with sharps; kPitchClassNames, the
// plug-in's own names, are the flat spelling.
constexpr std::array<const char*, 12> kSharpNames = {"A",  "A#", "B", "C",  "C#", "D",
                                                     "D#", "E",  "F", "F#", "G",  "G#"};

const char* pitchClassName(int pitchClass, Accidentals accidentals) {
  const auto index = static_cast<size_t>(pitchClass);
  return accidentals == Accidentals::sharps ? kSharpNames[index] : kPitchClassNames[index];
}

// How many of the scale's notes share their letter with another of them.
int repeatedLetters(const std::array<bool, 12>& members, Accidentals accidentals) {
  int seen[7] = {};
  int repeated = 0;
  for (int pitchClass = 0; pitchClass < 12; ++pitchClass) {
    if (!members[static_cast<size_t>(pitchClass)]) continue;
    // A letter counts from its second use on: D major in flats has Gb beside G and Db beside D,
    // which makes 2, and in sharps 0.
    if (seen[pitchClassName(pitchClass, accidentals)[0] - 'A']++ > 0) ++repeated;
  }
  return repeated;
}

}  // namespace

double semitonesFromA4(double hz, double referenceA) {
  return 12.0 * std::log2(hz / referenceA);
}

Accidentals accidentalsFor(const std::array<bool, 12>& members, const std::string& key) {
  if (key.size() == 2 && key[1] == '#') return Accidentals::sharps;
  if (key.size() == 2 && key[1] == 'b') return Accidentals::flats;
  const int withSharps = repeatedLetters(members, Accidentals::sharps);
  const int withFlats = repeatedLetters(members, Accidentals::flats);
  if (withSharps != withFlats)
    return withSharps < withFlats ? Accidentals::sharps : Accidentals::flats;
  // Clearing bit 0x20 makes an ASCII letter upper case, so a key given as 'g' counts as G.
  const char letter = key.empty() ? 'C' : static_cast<char>(key[0] & ~0x20);
  const bool sharpKey =
      letter == 'G' || letter == 'D' || letter == 'A' || letter == 'E' || letter == 'B';
  return sharpKey ? Accidentals::sharps : Accidentals::flats;
}

std::string noteName(int midiNote, Accidentals accidentals) {
  // C++ keeps the sign of a remainder, hence the added 12: note 60 gives -9, then 3, which is C,
  // and 60 / 12 - 1 makes it C4.
  const int pitchClass = ((midiNote - 69) % 12 + 12) % 12;
  // MIDI octaves change at C, three semitones above A.
  const int octave = (midiNote >= 0 ? midiNote / 12 : (midiNote - 11) / 12) - 1;
  return std::string(pitchClassName(pitchClass, accidentals)) + std::to_string(octave);
}

NearestNote nearestNote(double semitones, Accidentals accidentals) {
  const double midi = 69.0 + semitones;
  const int nearest = static_cast<int>(std::lround(midi));
  // A pitch of 0.62 semitones is MIDI 69.62; the nearest note is 70, so this gives Bb4 at -38
  // cents.
  return {noteName(nearest, accidentals), std::lround((midi - nearest) * 100.0)};
}

std::string noteWithCents(double semitones, Accidentals accidentals) {
  const NearestNote note = nearestNote(semitones, accidentals);
  char text[32];
  std::snprintf(text, sizeof text, "%s %+ld", note.name.c_str(), note.cents);
  return text;
}

}  // namespace tonequiver::cli
