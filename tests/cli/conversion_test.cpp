// The command's view of Tonequiver's parameters against the plug-in's own. For
// every parameter, over a grid of positions and at the positions where the
// stepped parameters change their rounding, the value the command computes is
// the value the product class takes, it lands in the engine's cache alike,
// and the loaded plug-in shows it with the same text. Values the command turns
// into positions for --set come back as those values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "parameter_table.h"
#include "plugin_host.h"
#include "tonequiver.h"
#include "vst2/abi.h"

namespace cli_test {
namespace {

using tonequiver::CorrectionEngine;
using tonequiver::kParamCount;
using tonequiver::ParamDescription;

constexpr int kGridSteps = 64;

// The grid, then for stepped parameters the position of every half step (where
// the value rounds up) with its two single-precision neighbours.
std::vector<float> positionsToCheck(const ParamDescription& param) {
  std::vector<float> positions;
  for (int i = 0; i <= kGridSteps; ++i) positions.push_back(static_cast<float>(i) / kGridSteps);
  if (param.kind == tonequiver::ParamKind::continuous) return positions;
  const double steps = (param.max - param.min) / param.step;
  for (int k = 0; k < static_cast<int>(steps); ++k) {
    const auto edge = static_cast<float>((k + 0.5) / steps);
    positions.insert(positions.end(),
                     {std::nextafter(edge, 0.0f), edge, std::nextafter(edge, 1.0f)});
  }
  return positions;
}

// Every field of the parameter cache equal, compared bit for bit.
void expectSameCache(const CorrectionEngine& a, const CorrectionEngine& b) {
  const auto same = [](float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  EXPECT_TRUE(same(a.paramRefA, b.paramRefA));
  EXPECT_TRUE(same(a.paramFixedPitch, b.paramFixedPitch));
  EXPECT_TRUE(same(a.paramPull, b.paramPull));
  for (int note = 0; note < 12; ++note) EXPECT_EQ(a.paramNotes[note], b.paramNotes[note]);
  EXPECT_TRUE(same(a.paramStrength, b.paramStrength));
  EXPECT_TRUE(same(a.paramSmooth, b.paramSmooth));
  EXPECT_TRUE(same(a.paramShift, b.paramShift));
  EXPECT_EQ(a.paramRotate, b.paramRotate);
  EXPECT_TRUE(same(a.paramLfoDepth, b.paramLfoDepth));
  EXPECT_TRUE(same(a.paramLfoRate, b.paramLfoRate));
  EXPECT_TRUE(same(a.paramLfoShape, b.paramLfoShape));
  EXPECT_TRUE(same(a.paramLfoSymmetry, b.paramLfoSymmetry));
  EXPECT_EQ(a.paramLfoQuantise, b.paramLfoQuantise);
  EXPECT_EQ(a.paramFormantCorrection, b.paramFormantCorrection);
  EXPECT_TRUE(same(a.paramFormantWarp, b.paramFormantWarp));
  EXPECT_TRUE(same(a.paramMix, b.paramMix));
}

class Conversion : public ::testing::Test {
 protected:
  void SetUp() override {
    product.open();
    std::string error;
    module = vsthost::Plugin::load(TONEQUIVER_PLUGIN_PATH, error);
    ASSERT_NE(module, nullptr) << error;
    module->open();
  }

  tonequiver::Tonequiver product;
  std::unique_ptr<vsthost::Plugin> module;
};

TEST_F(Conversion, TheCommandsValuesAreThePluginsForEveryParameterAndPosition) {
  // The cache of a new engine is the one an opened plug-in has at its defaults.
  CorrectionEngine commandCache;
  for (int i = 0; i < kParamCount; ++i) {
    const ParamDescription& description = tonequiver::cli::tonequiverParam(i);
    const iplug::Parameter shown = tonequiver::describedParameter(description);
    for (const float position : positionsToCheck(description)) {
      SCOPED_TRACE(std::string(description.name) + " at " + std::to_string(position));
      const double value = tonequiver::cli::valueAtPosition(i, position);
      product.setParamPosition(i, static_cast<double>(position));
      EXPECT_EQ(value, product.paramAt(i)->value);

      description.storeInCache(commandCache, value);
      expectSameCache(commandCache, product.engine());

      module->setParameter(i, position);
      EXPECT_EQ(shown.displayText(value), module->paramDisplay(i));
    }
  }
}

TEST_F(Conversion, SteppedValuesGivenToSetComeBackExactly) {
  for (int i = 0; i < kParamCount; ++i) {
    const ParamDescription& description = tonequiver::cli::tonequiverParam(i);
    if (!tonequiver::cli::isDiscrete(description)) continue;
    for (double value = description.min; value <= description.max; value += description.step) {
      SCOPED_TRACE(std::string(description.name) + " = " + std::to_string(value));
      const float position = tonequiver::cli::positionForValue(i, value);
      product.setParamPosition(i, static_cast<double>(position));
      EXPECT_EQ(product.paramAt(i)->value, value);
      EXPECT_EQ(tonequiver::cli::valueAtPosition(i, position), value);
    }
  }
}

}  // namespace
}  // namespace cli_test
