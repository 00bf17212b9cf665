// Pitch shifter: grain capture, emission, overlap-add and the resulting delay
// and level at equal input and output pitch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "correction_engine.h"
#include "denormal_guard.h"
#include "pitch_shifter_reference.h"
#include "stages.h"
#include "test_seed.h"

namespace tonequiver {
namespace {

constexpr uint32_t kRate = 44100;

class PitchShifterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setupEngine(engine, kRate);
    n = engine.bufSize;
  }

  // One sample as the driver runs it: write the input, advance inWrite, shift,
  // then read and clear the output slot.
  float step(float input) {
    engine.whitenedBuf[engine.inWrite] = input;
    if (++engine.inWrite >= n) engine.inWrite = 0;
    shiftPitch(engine);
    const float out = engine.outBuf[engine.outRead];
    engine.outBuf[engine.outRead] = 0.0f;
    if (++engine.outRead >= n) engine.outRead = 0;
    return out;
  }

  void useEqualPeriods(double period) {
    engine.inPhaseInc = 1.0 / period;
    engine.outPhaseInc = 1.0 / period;
    engine.phaseIncRatio = 1.0;
  }

  // Makes the next shiftPitch emit one grain, and capture none, with the
  // doubled `grainSize` read at speed `ratio`.
  void armEmission(uint32_t grainSize, double ratio) {
    engine.inPhaseInc = 0.0;
    engine.outPhaseInc = 0.5;
    engine.shifter.outPhase = 0.75;
    engine.phaseIncRatio = ratio;
    engine.shifter.grainSize = grainSize;
  }

  // Random grain and output samples and a random read position.
  void fillRandomly(std::mt19937& random) {
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    std::uniform_int_distribution<uint32_t> index(0, n - 1);
    for (uint32_t i = 0; i < n; ++i) {
      engine.shifter.grainBuf[i] = sample(random);
      engine.outBuf[i] = sample(random);
    }
    engine.outRead = index(random);
    engine.inWrite = (engine.outRead + 1) % n;
  }

  // One emission of `grainSize` at `ratio` against the reference emission.
  void expectEmissionAsReference(uint32_t grainSize, double ratio, int trial) {
    armEmission(grainSize, ratio);
    std::vector<float> expected(engine.outBuf.get(), engine.outBuf.get() + n);
    referenceEmission(engine, std::min(2 * engine.shifter.grainSize, n), expected);
    shiftPitch(engine);
    for (uint32_t i = 0; i < n; ++i) {
      ASSERT_EQ(engine.outBuf[i], expected[i]) << "trial " << trial << " slot " << i;
    }
  }

  CorrectionEngine engine;
  uint32_t n = 0;
};

// Offset of `slot` from `base` in outBuf, in [-n/2, n/2).
int32_t offsetFrom(uint32_t base, uint32_t slot, uint32_t n) {
  const int32_t offset = static_cast<int32_t>((slot + 2 * n - base % n) % n);
  return offset >= static_cast<int32_t>(n / 2) ? offset - static_cast<int32_t>(n) : offset;
}

// Harmonic-rich, peak about 1, not periodic in the shifter's period.
float testSignal(uint32_t i) {
  const double t = static_cast<double>(i);
  return static_cast<float>(0.5 * std::sin(0.0313 * t) + 0.3 * std::sin(0.1171 * t + 1.0) +
                            0.2 * std::sin(0.4403 * t + 2.0));
}

TEST_F(PitchShifterTest, EqualPeriodsGiveTheInputDelayedByBufferLessOne) {
  for (double period : {64.0, 100.0, 255.0, 500.0}) {
    SetUp();
    useEqualPeriods(period);
    const uint32_t length = 4 * n;
    std::vector<float> input(length);
    std::vector<float> output(length);
    for (uint32_t i = 0; i < length; ++i) {
      input[i] = testSignal(i);
      output[i] = step(input[i]);
    }
    // Once the first grains of zeros have been played out, only the ripple of
    // the integer window index remains: below 0.2 % of the peak.
    const uint32_t delay = n - 1;
    double worst = 0.0;
    for (uint32_t i = 2 * n; i < length; ++i) {
      worst = std::max(worst, std::fabs(static_cast<double>(output[i] - input[i - delay])));
    }
    EXPECT_LT(worst, 0.002) << "period " << period;
  }
}

TEST_F(PitchShifterTest, GrainsCutToHalfTheBufferDipBetweenCentres) {
  const double period = 600.0;
  useEqualPeriods(period);
  float low = 2.0f;
  float high = 0.0f;
  for (uint32_t i = 0; i < 6 * n; ++i) {
    const float out = step(1.0f);
    if (i >= 3 * n) {
      low = std::min(low, out);
      high = std::max(high, out);
    }
  }
  // Grains of 1023 samples, 600 apart: midway, two windows at 300 from their
  // centres add up to 1 + cos(2 pi 300 / 1023).
  const double dip = 1.0 + std::cos(2.0 * M_PI * 300.0 / 1023.0);
  EXPECT_NEAR(low, dip, 0.005);
  EXPECT_NEAR(high, 1.0, 0.002);
}

// Every slot a grain writes becomes NaN when the grain holds NaN, even where
// the window is 0: the written offsets are exactly the NaN slots.
TEST_F(PitchShifterTest, OutputGrainLengthSetsTheOffsetsWritten) {
  struct Case {
    uint32_t grainSize;  // before doubling
    double ratio;
    uint32_t outRead;
    int32_t first;  // offsets first ... last written, none when first > last
    int32_t last;
  };
  const Case cases[] = {
      {3, 1.1, 0, -2, 1},            // L = 5
      {3, 1.0, 0, -3, 2},            // L = 6
      {1, 1.5, 0, 0, -1},            // L = 1: nothing
      {1, 3.0, 0, 0, -1},            // L = 0: nothing
      {600, 1.0, 0, -511, 510},      // L = 1200, cut to 1023
      {2000, 1.0, 0, -511, 510},     // grainSize 4000 used as 2048
      {2000, 3.0, 0, -341, 340},     // 2048 / 3 = 682
      {2000, 3.0, 1300, -341, 340},  // wraps past the end of outBuf
      {2000, 3.0, 2047, -341, 340},  // base past the end of outBuf
      {300, 0.5, 1023, -511, 510},   // slowed down: L = 1200, cut
  };
  for (const Case& c : cases) {
    SetUp();
    std::fill_n(engine.shifter.grainBuf.get(), n, std::numeric_limits<float>::quiet_NaN());
    engine.outRead = c.outRead;
    engine.inWrite = (c.outRead + 1) % n;
    armEmission(c.grainSize, c.ratio);
    shiftPitch(engine);
    const uint32_t base = n / 2 + c.outRead;
    for (uint32_t slot = 0; slot < n; ++slot) {
      const int32_t offset = offsetFrom(base, slot, n);
      const bool written = offset >= c.first && offset <= c.last;
      ASSERT_EQ(std::isnan(engine.outBuf[slot]), written)
          << "grainSize " << c.grainSize << " ratio " << c.ratio << " outRead " << c.outRead
          << " slot " << slot << " offset " << offset;
    }
    EXPECT_EQ(engine.shifter.grainSize, 1u);
  }
}

TEST_F(PitchShifterTest, NegativeReadPositionTruncatesTowardZero) {
  // Offset -5 at speed 0.5 reads position -2.5: i0 = -2, d = -0.5, nodes -3 ... 0.
  // Distinct powers of two tell the nodes apart; the weights are
  // 0.3125, 0.9375, -0.3125 and 0.0625.
  const float atNode[] = {16.0f, 8.0f, 4.0f, 2.0f, 1.0f};  // nodes -4 ... 0
  for (int k = 0; k < 5; ++k)
    engine.shifter.grainBuf[(n + static_cast<uint32_t>(k) - 4) % n] = atNode[k];
  armEmission(10, 0.5);  // L = 20 / 0.5 = 40
  shiftPitch(engine);
  const auto window =
      static_cast<double>(engine.shifter.grainWindow[n / 2 + (-5 * static_cast<int32_t>(n)) / 40]);
  const double expected = (0.3125 * 8.0 + 0.9375 * 4.0 - 0.3125 * 2.0 + 0.0625 * 1.0) * window;
  EXPECT_NEAR(engine.outBuf[n / 2 - 5], expected, 1e-6);
  // Offset -4 reads -2.0 exactly: node -2 alone.
  const auto windowAtMinus4 =
      static_cast<double>(engine.shifter.grainWindow[n / 2 + (-4 * static_cast<int32_t>(n)) / 40]);
  EXPECT_EQ(engine.outBuf[n / 2 - 4], static_cast<float>(4.0 * windowAtMinus4));
}

TEST_F(PitchShifterTest, CaptureCopiesTheHistoryRotatedAroundItsCentre) {
  for (uint32_t i = 0; i < n; ++i) engine.whitenedBuf[i] = static_cast<float>(i);
  for (uint32_t inWrite : {0u, 1u, 5u, n / 2 - 1, n / 2, n / 2 + 1, n - 1}) {
    engine.inWrite = inWrite;
    engine.inPhaseInc = 0.5;
    engine.shifter.inPhase = 0.75;
    engine.outPhaseInc = 0.0;
    shiftPitch(engine);
    EXPECT_DOUBLE_EQ(engine.shifter.inPhase, 0.25);
    for (uint32_t j = 0; j < n; ++j) {
      ASSERT_EQ(engine.shifter.grainBuf[j], static_cast<float>((inWrite + n / 2 + j) % n))
          << "inWrite " << inWrite << " j " << j;
    }
  }
}

TEST_F(PitchShifterTest, GrainCapturedInTheSameSampleIsTheOneEmitted) {
  for (uint32_t i = 0; i < n; ++i) engine.whitenedBuf[i] = static_cast<float>(i % 97) - 48.0f;
  engine.inWrite = 300;
  engine.outRead = 299;
  armEmission(3, 1.0);  // L = 6
  engine.inPhaseInc = 0.5;
  engine.shifter.inPhase = 0.75;
  shiftPitch(engine);
  // At speed 1 every read is a node: the output is the windowed capture.
  const uint32_t base = n / 2 + engine.outRead;
  for (int32_t b = -3; b < 3; ++b) {
    const float captured = engine.whitenedBuf[(engine.inWrite + n / 2 + n + b) % n];
    const float window = engine.shifter.grainWindow[n / 2 + (b * static_cast<int32_t>(n)) / 6];
    EXPECT_EQ(engine.outBuf[(base + n + b) % n], static_cast<float>(captured * window)) << b;
  }
}

TEST_F(PitchShifterTest, EachSlotIsHeardOnceAndUnreachedSlotsAreSilent) {
  for (uint32_t i = 0; i < n; ++i) engine.shifter.grainBuf[i] = 1.0f;
  engine.outRead = 700;
  engine.inWrite = 701;
  armEmission(200, 1.0);  // one grain of 400 samples
  shiftPitch(engine);
  double placed = 0.0;
  for (uint32_t i = 0; i < n; ++i) placed += static_cast<double>(engine.outBuf[i]);
  EXPECT_GT(placed, 100.0);

  engine.outPhaseInc = 0.0;
  double heard = 0.0;
  std::vector<uint32_t> nonZero;
  for (uint32_t i = 0; i < 2 * n; ++i) {
    const float out = step(0.0f);
    heard += static_cast<double>(out);
    if (out != 0.0f) nonZero.push_back(i);
  }
  EXPECT_EQ(heard, placed);
  ASSERT_FALSE(nonZero.empty());
  // Centre half a buffer ahead of the read position; nothing after one pass.
  EXPECT_EQ(nonZero.front(), n / 2 - 199);
  EXPECT_EQ(nonZero.back(), n / 2 + 199);
}

TEST_F(PitchShifterTest, GrainSizeCountsSamplesBetweenEmissions) {
  useEqualPeriods(100.0);
  std::vector<uint32_t> sizesAtEmission;
  for (uint32_t i = 0; i < 450; ++i) {
    const double before = engine.shifter.outPhase + engine.outPhaseInc;
    const uint32_t counted = engine.shifter.grainSize;
    step(0.0f);
    if (before >= 1.0) sizesAtEmission.push_back(counted);
  }
  // The first emission counts the samples since setup, later ones one period.
  EXPECT_EQ(sizesAtEmission, (std::vector<uint32_t>{99, 100, 100, 100}));
  EXPECT_EQ(engine.shifter.grainSize, 51u);
}

TEST_F(PitchShifterTest, EmissionMatchesTheStraightforwardFormulation) {
  const ::test::TestSeed seed(20261222);
  std::mt19937 random(seed.value());
  // Ratios from five octaves down to five up, and exactly 1 (every read a node).
  std::uniform_real_distribution<double> octaves(-5.0, 5.0);
  std::uniform_int_distribution<uint32_t> size(1, 1100);
  for (int trial = 0; trial < 200; ++trial) {
    fillRandomly(random);
    ASSERT_NO_FATAL_FAILURE(expectEmissionAsReference(
        size(random), trial % 4 == 0 ? 1.0 : std::exp2(octaves(random)), trial));
  }
}

// A held note emits grains of a few lengths over and over, and each length's
// window weights are kept from one grain to the next: grains of a length met
// before, after one or two others, and after a change of rate, still read
// the window as the reference does.
TEST_F(PitchShifterTest, RecurringGrainLengthsMatchTheStraightforwardFormulation) {
  const ::test::TestSeed seed(20270103);
  std::mt19937 random(seed.value());
  const struct {
    uint32_t grainSize;
    double ratio;
  } emissions[] = {{150, 1.0},  {150, 1.0},    {151, 1.0},   {150, 1.0},    {420, 0.8},
                   {151, 1.0},  {150, 1.0},    {420, 0.8},   {420, 0.8},    {33, 1.5},
                   {150, 1.0},  {151, 1.0},    {150, 1.003}, {150, 1.0},    {1024, 2.0},
                   {1024, 2.0}, {1100, 0.503}, {150, 1.0},   {1100, 0.503}, {151, 1.0}};
  int trial = 0;
  for (const bool freshSetup : {false, true}) {
    if (freshSetup) setupEngine(engine, 96000);
    n = engine.bufSize;
    for (const auto& e : emissions) {
      fillRandomly(random);
      ASSERT_NO_FATAL_FAILURE(expectEmissionAsReference(e.grainSize, e.ratio, trial++));
    }
  }
}

uint32_t bits(float x) {
  uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// A grain whose read neighbours are all zero may be added without its
// interpolation, but only if every slot, every grain sample and the padding end
// with the plain emission's very bits: -0 in outBuf (which flush-to-zero
// leaves there) becomes +0, NaN, infinities and subnormals stay, and a single
// non-zero neighbour at either end of the read range is still heard.
TEST_F(PitchShifterTest, GrainOfZerosEndsAsThePlainEmission) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float slotValues[] = {-0.0f, 0.0f, nan, inf, -inf, 1e-40f, -1e-40f, 0.5f, -3.0f};
  enum class Edge { kNone, kLowest, kHighest };
  struct Case {
    uint32_t grainSize;  // before doubling
    double ratio;
    uint32_t outRead;
    float outside;  // the grain beyond the neighbours read
    Edge nonZero;   // where one neighbour read is 1e-40 instead of a zero
  };
  const Case cases[] = {
      {300, 1.0, 100, 1.0f, Edge::kNone},
      {500, 0.41, 2000, nan, Edge::kNone},      // slowed down, slots wrap
      {1100, 2.37, 7, -2.0f, Edge::kNone},      // sped up, cut to half a buffer
      {2000, 1.0, 900, 0.0f, Edge::kNone},      // reads the whole grain
      {300, 1.0, 100, 1.0f, Edge::kLowest},     // x0 of the first offset
      {500, 0.41, 2000, 1.0f, Edge::kHighest},  // x3 of the last offset
      {1100, 2.37, 7, 0.0f, Edge::kLowest},
  };
  for (const bool flushToZero : {false, true}) {
    for (const Case& c : cases) {
      SetUp();
      const int32_t in = static_cast<int32_t>(n);
      const uint32_t size = std::min(2 * c.grainSize, n);
      int32_t length = static_cast<int32_t>(static_cast<double>(size) / c.ratio);
      if (length >= in / 2) length = in / 2 - 1;
      auto i0 = [&](int32_t b) { return static_cast<int32_t>(static_cast<float>(b * c.ratio)); };
      const int32_t lowest = i0((-length) / 2) - 1;
      const int32_t highest = i0(length / 2 - 1) + 2;
      for (uint32_t j = 0; j < n; ++j) engine.shifter.grainBuf[j] = c.outside;
      for (int32_t k = lowest; k <= highest; ++k) {
        engine.shifter.grainBuf[static_cast<uint32_t>((k + in) % in)] = k % 2 == 0 ? 0.0f : -0.0f;
      }
      if (c.nonZero != Edge::kNone) {
        const int32_t k = c.nonZero == Edge::kLowest ? lowest : highest;
        engine.shifter.grainBuf[static_cast<uint32_t>((k + in) % in)] = 1e-40f;
      }
      for (uint32_t i = 0; i < n; ++i) engine.outBuf[i] = slotValues[i % std::size(slotValues)];
      engine.outRead = c.outRead;
      engine.inWrite = (c.outRead + 1) % n;
      armEmission(c.grainSize, c.ratio);
      const std::vector<float> grainBefore(engine.shifter.grainBuf.get(),
                                           engine.shifter.grainBuf.get() + n);
      std::vector<float> expected(engine.outBuf.get(), engine.outBuf.get() + n);
      {
        std::optional<DenormalGuard> flush;
        if (flushToZero) flush.emplace();
        referenceEmission(engine, size, expected);
        shiftPitch(engine);
      }
      for (uint32_t i = 0; i < n; ++i) {
        ASSERT_EQ(bits(engine.outBuf[i]), bits(expected[i]))
            << "flush " << flushToZero << " grainSize " << c.grainSize << " ratio " << c.ratio
            << " slot " << i;
      }
      for (uint32_t j = 0; j < n; ++j)
        ASSERT_EQ(bits(engine.shifter.grainBuf[j]), bits(grainBefore[j]));
      for (uint32_t j = 0; j < kGrainPadding; ++j) {
        EXPECT_EQ(bits(engine.shifter.grainBuf[n + j]), bits(grainBefore[j])) << j;
      }
      EXPECT_EQ(engine.shifter.grainSize, 1u);
      EXPECT_EQ(engine.shifter.outPhase, 0.25);
    }
  }
}

}  // namespace
}  // namespace tonequiver
