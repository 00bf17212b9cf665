// Keys and scales for --key/--scale: which of the twelve pitch classes belong
// to the scale. Pitch classes are numbered upward from A, the order of the
// plug-in's twelve note parameters.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tonequiver::cli {

// The pitch class (0 = A) of a key such as "C", "f#", "Bb"; -1 if unknown.
int pitchClassOfKey(const std::string& key);

// The scale's membership per pitch class for the given key, or false if the
// scale name is unknown.
bool scaleMembers(const std::string& scale, int keyPitchClass, std::array<bool, 12>& members);

std::vector<std::string> scaleNames();

}  // namespace tonequiver::cli
