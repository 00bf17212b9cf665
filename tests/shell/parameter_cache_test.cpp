// The engine's parameter cache, seen from the product class linked directly:
// what the host's open request fills in, and the conversion of every row.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "iplug_vst.h"
#include "tonequiver.h"
#include "vst2/abi.h"

namespace shelltest {
namespace {

using tonequiver::CorrectionEngine;
using tonequiver::Tonequiver;

// Checks that a parameter value, held as a double in the product object, reaches the engine's own
// single-precision or 32-bit integer fields in converted form. The fixture opens a fresh product
// for its tests, which move positions or values and then read the fields through a live engine
// reference. A copy of those fields keeps the state before a call, so an unwanted change shows up
// as unequal bytes. The last two tests work without the fixture: one looks at a product that has
// not been opened, the other at which sample rates rebuild the engine and so reset its write
// position.
struct Cache {
  float refA, fixedPitch, pull;
  int32_t notes[12];
  float strength, smooth, shift;
  int32_t rotate;
  float lfoDepth, lfoRate, lfoShape, lfoSymmetry;
  int32_t lfoQuantise, formantCorrection;
  float formantWarp, mix;

  explicit Cache(const CorrectionEngine& e)
      : refA(e.paramRefA),
        fixedPitch(e.paramFixedPitch),
        pull(e.paramPull),
        strength(e.paramStrength),
        smooth(e.paramSmooth),
        shift(e.paramShift),
        rotate(e.paramRotate),
        lfoDepth(e.paramLfoDepth),
        lfoRate(e.paramLfoRate),
        lfoShape(e.paramLfoShape),
        lfoSymmetry(e.paramLfoSymmetry),
        lfoQuantise(e.paramLfoQuantise),
        formantCorrection(e.paramFormantCorrection),
        formantWarp(e.paramFormantWarp),
        mix(e.paramMix) {
    std::memcpy(notes, e.paramNotes, sizeof notes);
  }
  // Comparing raw bytes works because the 27 values take four bytes each, 108 in total, with no
  // padding between them. A member of another size could add padding with unset bytes and make
  // equal copies differ. Bytes also tell 0.0 from -0.0, which == on floats does not.
  bool operator==(const Cache& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};

class ParameterCache : public ::testing::Test {
 protected:
  void SetUp() override { plug.open(); }
  const CorrectionEngine& engine() const { return plug.engine(); }

  Tonequiver plug;
};

TEST_F(ParameterCache, OpenFillsItFromTheDefaults) {
  const CorrectionEngine& e = engine();
  EXPECT_EQ(e.paramRefA, 440.0f);
  EXPECT_EQ(e.paramFixedPitch, 0.0f);
  EXPECT_EQ(e.paramPull, 0.0f);
  // A note's default value is step 1 of 0 to 2, and the cache holds the step minus 1, hence 0.
  for (int32_t note : e.paramNotes) EXPECT_EQ(note, 0);
  EXPECT_EQ(e.paramStrength, 0.0f);
  EXPECT_EQ(e.paramSmooth, 0.0f);
  EXPECT_EQ(e.paramShift, 0.0f);
  EXPECT_EQ(e.paramRotate, 0);
  EXPECT_EQ(e.paramLfoDepth, 0.0f);
  EXPECT_EQ(e.paramLfoRate, 0.05f);
  EXPECT_EQ(e.paramLfoShape, 0.0f);
  EXPECT_EQ(e.paramLfoSymmetry, 0.0f);
  EXPECT_EQ(e.paramLfoQuantise, 0);
  EXPECT_EQ(e.paramFormantCorrection, 1);
  EXPECT_EQ(e.paramFormantWarp, 0.0f);
  EXPECT_EQ(e.paramMix, 1.0f);
}

TEST_F(ParameterCache, EachRowConvertsTheValue) {
  const CorrectionEngine& e = engine();
  // A position becomes minimum + position * range, and stepped parameters then round. Fixed pitch
  // at 0.25 gives -36 + 0.25 * 72 = -18. A note at 0.25 gives 0.5, rounds to step 1 and is cached
  // as 0, while the next float below rounds to step 0 and is cached as -1.
  const struct {
    int32_t param;
    float position;
    double cached;
    // Points into the live engine, so it must be read after the position is set. The pointer has
    // lost its type, so isInteger has to match the real field.
    const void* field;
    bool isInteger;
  } cases[] = {
      {0, 1.0f, 450.0, &e.paramRefA, false},
      {1, 0.25f, -18.0, &e.paramFixedPitch, false},
      {2, 0.3f, static_cast<double>(0.3f), &e.paramPull, false},
      {3, 0.25f, 0, &e.paramNotes[0], true},
      {3, std::nextafter(0.25f, 0.0f), -1, &e.paramNotes[0], true},
      {14, 1.0f, 1, &e.paramNotes[11], true},
      {8, 0.0f, -1, &e.paramNotes[5], true},
      {15, 1.0f, 1.0, &e.paramStrength, false},
      {16, 0.5f, 0.5, &e.paramSmooth, false},
      {17, 0.0f, -12.0, &e.paramShift, false},
      {18, 0.59f, 1, &e.paramRotate, true},
      {18, 0.0f, -3, &e.paramRotate, true},
      {19, 0.75f, 0.75, &e.paramLfoDepth, false},
      {20, 1.0f, 10.0, &e.paramLfoRate, false},
      {21, 1.0f, 1.0, &e.paramLfoShape, false},
      {21, 0.0f, -1.0, &e.paramLfoShape, false},
      {22, 0.0f, -1.0, &e.paramLfoSymmetry, false},
      {23, 1.0f, 1, &e.paramLfoQuantise, true},
      {24, 0.0f, 0, &e.paramFormantCorrection, true},
      {25, 1.0f, 1.0, &e.paramFormantWarp, false},
      {26, 0.123456f, static_cast<double>(0.123456f), &e.paramMix, false},
  };
  for (const auto& c : cases) {
    plug.setParamPosition(c.param, static_cast<double>(c.position));
    if (c.isInteger) {
      EXPECT_EQ(*static_cast<const int32_t*>(c.field), static_cast<int32_t>(c.cached))
          << "parameter " << c.param << " at " << c.position;
    } else {
      EXPECT_EQ(*static_cast<const float*>(c.field), static_cast<float>(c.cached))
          << "parameter " << c.param << " at " << c.position;
    }
  }
}

TEST_F(ParameterCache, ValueIsRoundedToSinglePrecisionOnlyInTheCache) {
  plug.setParamPosition(0, static_cast<double>(0.123f));
  // The parameter keeps the full double, about 432.46; the cast to float happens on the way into
  // the engine.
  const double value = plug.paramAt(0)->value;
  EXPECT_EQ(value, 430.0 + static_cast<double>(0.123f) * 20.0);
  EXPECT_EQ(engine().paramRefA, static_cast<float>(value));
}

TEST_F(ParameterCache, IndicesOutsideTheTableChangeNothing) {
  // Moves the mix, the last row, off its default, so falling back to defaults would also be
  // noticed. 27 and -1 are the nearest indices outside 0 to 26.
  plug.setParamPosition(26, static_cast<double>(0.4f));
  const Cache before(engine());
  plug.handleParamChange(27);
  plug.handleParamChange(-1);
  EXPECT_TRUE(Cache(engine()) == before);
}

TEST_F(ParameterCache, SelectingTheProgramAnnouncesEveryValue) {
  // Values changed without announcing them reach the cache when the host
  // selects the program: the current values are stored and loaded back.
  // The request goes through the VST 2.4 format, which maps its numbers.
  iplug::IPlugVST vst(nullptr, std::make_unique<Tonequiver>());
  auto& product = static_cast<Tonequiver&>(vst.plug());
  // Hides the fixture's engine(), which would read the fixture's own product instead of the one
  // inside the wrapper.
  auto engine = [&]() -> const CorrectionEngine& { return product.engine(); };
  vst.dispatch(vst2::effOpen, 0, 0, nullptr, 0.0f);
  // Writing the value directly skips the conversion, so the cache still holds shift 0 and formant
  // correction 1 until a program is loaded.
  product.paramAt(17)->value = 5.0;
  product.paramAt(24)->value = 0.0;
  // Numbers of no program load nothing, also when their low 32 bits are 0.
  std::vector<intptr_t> numbers = {1, -1};
  // 2^32 cut to 32 bits would be 0, the number of the existing program, so the range check has to
  // see the full width. A 32-bit intptr_t cannot hold the number, and the case is left out there.
  if constexpr (sizeof(intptr_t) > 4) numbers.push_back(static_cast<intptr_t>(int64_t{1} << 32));
  for (intptr_t number : numbers) {
    vst.dispatch(vst2::effSetProgram, 0, number, nullptr, 0.0f);
    EXPECT_EQ(engine().paramShift, 0.0f) << number;
  }
  vst.dispatch(vst2::effSetProgram, 0, 0, nullptr, 0.0f);
  EXPECT_EQ(engine().paramShift, 5.0f);
  EXPECT_EQ(engine().paramFormantCorrection, 0);
}

TEST(ProductClass, ConstructionGivesDefinitionsProgramAndEngine) {
  Tonequiver plug;
  EXPECT_EQ(plug.paramCount(), 27);
  const iplug::Parameter* rate = plug.paramAt(20);
  EXPECT_EQ(rate->displayPrecision, 4);
  EXPECT_EQ(plug.paramAt(0)->displayPrecision, 1);
  EXPECT_EQ(plug.paramAt(26)->displayPrecision, 2);
  EXPECT_EQ(plug.paramAt(18)->displayPrecision, 0);
  EXPECT_EQ(plug.paramAt(18)->kind, iplug::Parameter::Kind::integer);
  EXPECT_EQ(plug.paramAt(21)->kind, iplug::Parameter::Kind::enumerated);
  EXPECT_EQ(plug.paramAt(23)->kind, iplug::Parameter::Kind::boolean);
  EXPECT_EQ(plug.paramAt(27), nullptr);

  ASSERT_EQ(plug.programCount(), 1);
  const iplug::Program* program = plug.programAt(0);
  EXPECT_EQ(program->name, "-");
  ASSERT_EQ(program->values.size(), 27u);
  EXPECT_EQ(program->values[0], 440.0);
  EXPECT_EQ(program->values[20], 0.05);
  EXPECT_EQ(program->values[24], 1.0);

  EXPECT_EQ(plug.engine().engineRate, 44100u);
  EXPECT_EQ(plug.engine().bufSize, 2048u);
  EXPECT_EQ(plug.latency(), 2047);
  EXPECT_EQ(plug.hostSampleRate(), 44100.0);
  EXPECT_EQ(plug.blockSize(), 1024);
}

TEST(ProductClass, ResetRebuildsOnlyForANewIntegerRate) {
  // Rows run in order on one product, so rebuilt is relative to the rate the previous row left:
  // 96000.9 truncates to the 96000 already set. The buffer doubles between 88199 and 88200.
  // 4294971392 is 2^32 + 4096, which leaves 4096.
  const struct {
    float rate;
    uint32_t engineRate;
    uint32_t bufSize;
    bool rebuilt;
  } cases[] = {
      {44100.7f, 44100, 2048, false},
      {48000.0f, 48000, 2048, true},
      {88199.0f, 88199, 2048, true},
      {88200.0f, 88200, 4096, true},
      {96000.0f, 96000, 4096, true},
      {96000.9f, 96000, 4096, false},
      // The whole rate is truncated to 64 bits and its low 32 bits are the rate.
      {4294971392.0f, 4096, 2048, true},
      // A rate without an integer value rebuilds nothing.
      {std::nanf(""), 4096, 2048, false},
  };
  Tonequiver plug;
  plug.open();
  for (const auto& c : cases) {
    // Leave a trace in the engine that a rebuild would clear.
    double in[100] = {}, out0[100], out1[100];
    double* inputs[2] = {in, in};
    double* outputs[2] = {out0, out1};
    plug.process(inputs, outputs, 100);
    const uint32_t writeBefore = plug.engine().inWrite;
    // If the write position were still 0, a rebuild could not be told from no rebuild, so the test
    // stops here.
    ASSERT_NE(writeBefore, 0u);

    plug.changeSampleRate(static_cast<double>(c.rate));
    EXPECT_EQ(plug.engine().engineRate, c.engineRate) << c.rate;
    EXPECT_EQ(plug.engine().bufSize, c.bufSize) << c.rate;
    EXPECT_EQ(plug.engine().inWrite, c.rebuilt ? 0u : writeBefore) << c.rate;
    EXPECT_EQ(plug.latency(), static_cast<int32_t>(plug.engine().bufSize) - 1) << c.rate;
  }
}

}  // namespace
}  // namespace shelltest
