#include "turtle_text.h"

#include <charconv>
#include <cmath>

namespace tonequiver::lv2 {

std::string turtleNumber(float value) {
  char buffer[32];
  // The shortest text that reads back as this float.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // Without a point or an exponent Turtle would read an integer.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string turtleString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string portSymbol(const std::string& name) {
  std::string symbol;
  bool separate = false;
  for (const char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit) {
      separate = !symbol.empty();
      continue;
    }
    if (separate) symbol += '_';
    separate = false;
    if (symbol.empty() && digit) symbol += '_';
    symbol += letter ? static_cast<char>(c | 0x20) : c;
  }
  return symbol.empty() ? "_" : symbol;
}

}  // namespace tonequiver::lv2
