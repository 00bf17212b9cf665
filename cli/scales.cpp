/*
 * Turns a key and a scale name into pitch-class membership, using a table of semitone steps.
 * pitchClassOfKey supplies the number that scaleMembers adds to each step, so its -1 for an
 * unknown key must be caught in between.
 */
#include "scales.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace tonequiver::cli {
namespace {

struct Scale {
  const char* name;
  std::initializer_list<int> steps;  // semitones above the key
};

// Names must be lower case with hyphens, the form normalised produces, or they can never match.
// scaleNames returns them in this order.
const Scale kScales[] = {
    {"major", {0, 2, 4, 5, 7, 9, 11}},
    {"minor", {0, 2, 3, 5, 7, 8, 10}},
    {"natural-minor", {0, 2, 3, 5, 7, 8, 10}},
    {"harmonic-minor", {0, 2, 3, 5, 7, 8, 11}},
    {"melodic-minor", {0, 2, 3, 5, 7, 9, 11}},
    {"major-pentatonic", {0, 2, 4, 7, 9}},
    {"minor-pentatonic", {0, 3, 5, 7, 10}},
    {"blues", {0, 3, 5, 6, 7, 10}},
    {"chromatic", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    {"ionian", {0, 2, 4, 5, 7, 9, 11}},
    {"dorian", {0, 2, 3, 5, 7, 9, 10}},
    {"phrygian", {0, 1, 3, 5, 7, 8, 10}},
    {"lydian", {0, 2, 4, 6, 7, 9, 11}},
    {"mixolydian", {0, 2, 4, 5, 7, 9, 10}},
    {"aeolian", {0, 2, 3, 5, 7, 8, 10}},
    {"locrian", {0, 1, 3, 5, 6, 8, 10}},
};

// "Natural Minor" and "natural_minor" both become "natural-minor". The loop takes unsigned char
// because tolower is undefined for negative values.
std::string normalised(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) {
    out += (c == ' ' || c == '_') ? '-' : static_cast<char>(std::tolower(c));
  }
  return out;
}

}  // namespace

int pitchClassOfKey(const std::string& key) {
  if (key.empty() || key.size() > 2) return -1;
  // Natural notes as semitones above A.
  static constexpr int kNatural[7] = {0, 2, 3, 5, 7, 8, 10};  // A B C D E F G
  const int letter = std::toupper(static_cast<unsigned char>(key[0]));
  if (letter < 'A' || letter > 'G') return -1;
  int pitchClass = kNatural[letter - 'A'];
  if (key.size() == 2) {
    if (key[1] == '#') {
      pitchClass += 1;
    } else if (key[1] == 'b') {
      // Eleven up equals one down modulo 12 without going negative: "Ab" gives 0 + 11 = 11, the
      // same class as "G#" with 10 + 1.
      pitchClass += 11;
    } else {
      return -1;
    }
  }
  return pitchClass % 12;
}

bool scaleMembers(const std::string& scale, int keyPitchClass, std::array<bool, 12>& members) {
  const std::string wanted = normalised(scale);
  for (const Scale& candidate : kScales) {
    if (wanted != candidate.name) continue;
    // Cleared only once the name has matched, so an unknown scale leaves the caller's array
    // untouched.
    members.fill(false);
    // Steps wrap past the octave: in D (5), step 7 gives 12 % 12 = 0, which is A.
    for (const int step : candidate.steps)
      members[static_cast<size_t>((keyPitchClass + step) % 12)] = true;
    return true;
  }
  return false;
}

std::vector<std::string> scaleNames() {
  std::vector<std::string> names;
  for (const Scale& scale : kScales) names.emplace_back(scale.name);
  return names;
}

}  // namespace tonequiver::cli
