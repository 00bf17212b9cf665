// The literals the bundle's Turtle files are written with: numbers that any
// reader gets back exactly in single precision, and port symbols.
#include "turtle_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <limits>

namespace lv2test {
namespace {

using tonequiver::lv2::portSymbol;
using tonequiver::lv2::turtleNumber;
using tonequiver::lv2::turtleString;

// Hosts parse numbers as double and narrow them, or as float directly.
TEST(TurtleText, NumbersReadBackExactlyAndAreNeverIntegers) {
  for (const float value :
       {0.0f, -0.0f, 1.0f, 440.0f, -36.0f, 0.05f, 0.6f, 0.01f, 1e-7f, 1.0f / 3.0f, 123456789.0f,
        std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min()}) {
    const std::string text = turtleNumber(value);
    SCOPED_TRACE(text);
    EXPECT_NE(text.find_first_of(".e"), std::string::npos);
    EXPECT_EQ(std::bit_cast<uint32_t>(std::strtof(text.c_str(), nullptr)),
              std::bit_cast<uint32_t>(value));
    EXPECT_EQ(std::bit_cast<uint32_t>(static_cast<float>(std::strtod(text.c_str(), nullptr))),
              std::bit_cast<uint32_t>(value));
  }
  EXPECT_EQ(turtleNumber(440.0f), "440.0");
  EXPECT_EQ(turtleNumber(0.05f), "0.05");
}

TEST(TurtleText, SymbolsAreIdentifiersMadeFromTheName) {
  struct Case {
    const char* name;
    const char* symbol;
  };
  for (const Case c :
       {Case{"Concert A ref", "concert_a_ref"}, Case{"Bb", "bb"}, Case{"LFO  depth!", "lfo_depth"},
        Case{" Mix", "mix"}, Case{"3 bands", "_3_bands"}, Case{"", "_"}, Case{"-", "_"}}) {
    EXPECT_EQ(portSymbol(c.name), c.symbol) << '"' << c.name << '"';
  }
}

TEST(TurtleText, StringsEscapeQuotesAndBackslashes) {
  EXPECT_EQ(turtleString("say \"snap\" \\ now"), "\"say \\\"snap\\\" \\\\ now\"");
}

}  // namespace
}  // namespace lv2test
