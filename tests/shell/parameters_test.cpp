// The 27 parameters as a host sees them: names, labels, displays, positions,
// and the mapping of positions to values with its rounding rules.
#include <cmath>

#include "loaded_plugin.h"

namespace shelltest {
namespace {

using Parameters = OpenedPlugin;

// Drives an opened plug-in through the host's calls and compares the text and positions it answers
// with fixed tables. A position set by the host is clamped to 0 to 1, mapped to the parameter's
// range and, for stepped parameters, rounded; display and read-back position both follow from the
// resulting value. The tests therefore set a position first and then check one or both of these
// results, besides checking the defaults and indices that belong to no parameter.
struct ParamView {
  const char* name;
  const char* label;
  const char* display;
  float position;
};

// About 0.004004: 0.04 / 9.99 in double, rounded once to single.
const float kLfoRateDefault = static_cast<float>(0.04 / 9.99);

// The row number is the parameter index, so the order must match the plug-in's. Positions follow
// from value and range: 440 in 430 to 450 is 0.5, and a note's middle step of three is also 0.5.
const ParamView kDefaults[27] = {
    {"Concert A ref", "Hz", "440.0", 0.5f},
    {"Fixed pitch", "semitones", "0", 0.5f},
    {"Pull to fixed pitch", "", "0", 0.0f},
    {"A", "", "in", 0.5f},
    {"Bb", "", "in", 0.5f},
    {"B", "", "in", 0.5f},
    {"C", "", "in", 0.5f},
    {"Db", "", "in", 0.5f},
    {"D", "", "in", 0.5f},
    {"Eb", "", "in", 0.5f},
    {"E", "", "in", 0.5f},
    {"F", "", "in", 0.5f},
    {"Gb", "", "in", 0.5f},
    {"G", "", "in", 0.5f},
    {"Ab", "", "in", 0.5f},
    {"Correction strength", "", "0", 0.0f},
    {"Correction smoothness", "", "0", 0.0f},
    {"Pitch shift", "steps", "0", 0.5f},
    {"Output scale rotate", "steps", "0", 0.5f},
    {"LFO depth", "", "0", 0.0f},
    {"LFO rate", "Hz", "0.0500", kLfoRateDefault},
    {"LFO shape", "", "triangle", 0.5f},
    {"LFO symmetry", "", "0", 0.5f},
    {"LFO quantise", "", "off", 0.0f},
    {"Formant correction", "", "on", 1.0f},
    {"Formant warp", "", "0", 0.5f},
    {"Mix", "", "1.00", 1.0f},
};

// Names, labels and displays come whole, also beyond eight characters
// ("Correction smoothness", "semitones").
TEST_F(Parameters, DefaultsAsTheHostSeesThem) {
  for (int32_t i = 0; i < 27; ++i) {
    const ParamView& expected = kDefaults[i];
    EXPECT_EQ(plugin->paramName(i), expected.name) << i;
    EXPECT_EQ(plugin->paramLabel(i), expected.label) << i;
    EXPECT_EQ(plugin->paramDisplay(i), expected.display) << i;
    EXPECT_EQ(plugin->parameter(i), expected.position) << i;
  }
}

TEST_F(Parameters, IndicesOutsideTheTableAreIgnored) {
  for (int32_t index : {-1, 27, 1000}) {
    plugin->setParameter(index, 0.3f);
    EXPECT_EQ(plugin->parameter(index), 0.0f);
    EXPECT_EQ(plugin->paramName(index), "");
    EXPECT_EQ(plugin->paramDisplay(index), "");
    EXPECT_EQ(plugin->dispatch(vst2::effCanBeAutomated, index), 0);
  }
  // Shows that the ignored writes did not land on a neighbouring parameter either.
  for (int32_t i = 0; i < 27; ++i) EXPECT_EQ(plugin->paramDisplay(i), kDefaults[i].display);
}

TEST_F(Parameters, PositionsMapToValuesWithTheirRounding) {
  // Halves round up for switches too: 0.5 turns parameter 23 on, while 0.49 leaves 24 off. An
  // exact zero displays as "0", but a tiny value such as 1e-6 keeps its decimals and displays as
  // "0.00".
  const struct {
    int32_t param;
    float position;
    const char* display;
  } cases[] = {
      {18, 0.58f, "0"},  // -3 + 3.48 rounds to 0
      {18, 0.59f, "1"},
      {18, 0.5f, "0"},
      {18, 0.0f, "-3"},
      {3, 0.25f, "in"},  // 0.5 rounds upward
      {3, std::nextafter(0.25f, 0.0f), "out"},
      {3, 1.0f, "snap"},
      {14, 0.0f, "out"},
      {21, 1.0f, "sine"},      // the cosine-shaped movement
      {21, 0.5f, "triangle"},  // the linear one
      {21, 0.0f, "square"},
      {23, 0.5f, "on"},
      {24, 0.49f, "off"},
      {26, 0.123456f, "0.12"},
      {2, 1e-6f, "0.00"},
      {2, 0.0f, "0"},
      {0, 0.0f, "430.0"},
      {0, 0.5f, "440.0"},
      {0, 1.0f, "450.0"},
      {17, 0.0f, "-12.00"},
      {20, 1.0f, "10.0000"},
      {1, 0.75f, "18.00"},
  };
  for (const auto& c : cases) {
    plugin->setParameter(c.param, c.position);
    EXPECT_EQ(plugin->paramDisplay(c.param), c.display)
        << "parameter " << c.param << " at " << c.position;
  }
}

TEST_F(Parameters, ContinuousValuesKeepTheirUnroundedPosition) {
  plugin->setParameter(26, 0.123456f);
  EXPECT_EQ(plugin->parameter(26), 0.123456f);
  // 0.58 maps to -3 + 0.58 * 6 = 0.48, which rounds to 0, and 0 lies at (0 + 3) / 6 = 0.5.
  plugin->setParameter(18, 0.58f);
  EXPECT_EQ(plugin->parameter(18), 0.5f);  // stepped: the rounded value's position
}

TEST_F(Parameters, PositionsOutsideTheRangeAreClamped) {
  // Both display and read-back are checked, so clamping the value while keeping the raw position
  // would fail. NaN counts as position 0, which gives the concert pitch its minimum of 430.
  const struct {
    int32_t param;
    float position;
    const char* display;
    float readBack;
  } cases[] = {
      {0, 1.5f, "450.0", 1.0f},     {0, -0.5f, "430.0", 0.0f}, {18, -2.0f, "-3", 0.0f},
      {3, 7.0f, "snap", 1.0f},      {26, -1.0f, "0", 0.0f},    {0, std::nanf(""), "430.0", 0.0f},
      {20, -1e30f, "0.0100", 0.0f},
  };
  for (const auto& c : cases) {
    plugin->setParameter(c.param, c.position);
    EXPECT_EQ(plugin->paramDisplay(c.param), c.display) << c.param << " at " << c.position;
    EXPECT_EQ(plugin->parameter(c.param), c.readBack) << c.param << " at " << c.position;
  }
}

}  // namespace
}  // namespace shelltest
