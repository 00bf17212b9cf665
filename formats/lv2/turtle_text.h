// Values as they are written in the bundle's Turtle files.
#pragma once

#include <string>

namespace tonequiver::lv2 {

// A number as a Turtle decimal or double literal that reads back as exactly
// `value` in single precision, the width of LV2 control ports.
std::string turtleNumber(float value);

// A quoted Turtle string.
std::string turtleString(const std::string& text);

// A port symbol made from a parameter's name: lower-case letters and digits,
// every other run of characters an underscore ("Concert A ref" gives
// "concert_a_ref"), never starting with a digit.
std::string portSymbol(const std::string& name);

}  // namespace tonequiver::lv2
