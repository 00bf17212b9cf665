// The hard-tune measures on tracks and signals whose figures are known.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "note_flips.h"
#include "null_depth.h"

namespace tonequiver::hard_tune {
namespace {

constexpr double kHop = 512.0 / 44100.0;

double hzAt(double centsFromA440) {
  return 440.0 * std::exp2(centsFromA440 / 1200.0);
}

// 600 frames of a voice held 30 cents below B4 (170 cents above A 440).
std::vector<double> heldInput() {
  return std::vector<double>(600, hzAt(170.0));
}

TEST(NoteSteadinessTest, AnOutputTogglingUnderASteadyInputFlipsAtEveryToggle) {
  std::vector<double> output(600);
  for (size_t i = 0; i < output.size(); ++i) output[i] = hzAt((i / 20) % 2 == 0 ? 200.0 : 100.0);
  const NoteSteadiness s = noteSteadiness(heldInput(), output, kHop);
  const double minutes = 600 * kHop / 60.0;
  EXPECT_NEAR(s.outputOnlyFlipsPerMinute, 29 / minutes, 1e-9);
  EXPECT_EQ(s.inputFlipsPerMinute, 0.0);
  EXPECT_EQ(s.shareWithin10Cents, 1.0);
}

TEST(NoteSteadinessTest, NotesTheInputChangesAreNotOutputFlips) {
  std::vector<double> input(600), output(600);
  for (size_t i = 0; i < input.size(); ++i) {
    input[i] = hzAt(i < 300 ? 20.0 : 230.0);  // A4 sharp, then B4 sharp
    output[i] = hzAt(i < 300 ? 0.0 : 200.0);
  }
  const NoteSteadiness s = noteSteadiness(input, output, kHop);
  EXPECT_EQ(s.outputOnlyFlipsPerMinute, 0.0);
  EXPECT_NEAR(s.inputFlipsPerMinute, 1 / (600 * kHop / 60.0), 1e-9);
}

TEST(NoteSteadinessTest, SharesCountFramesByTheirDistanceFromTheNearestNote) {
  std::vector<double> output(600);
  for (size_t i = 0; i < output.size(); ++i) output[i] = hzAt(i < 150 ? 205.0 : 215.0);
  std::vector<double> input = heldInput();
  input[599] = 0.0;  // unvoiced: not counted
  const NoteSteadiness s = noteSteadiness(input, output, kHop);
  EXPECT_NEAR(s.shareWithin10Cents, 150.0 / 599.0, 1e-12);
  EXPECT_EQ(s.shareWithin25Cents, 1.0);
  EXPECT_NEAR(s.voicedSeconds, 599 * kHop, 1e-12);
}

std::vector<double> whiteNoise(size_t length) {
  std::mt19937 random(22);
  std::normal_distribution<double> normal(0.0, 0.1);
  std::vector<double> noise(length);
  for (double& x : noise) x = normal(random);
  return noise;
}

TEST(NullDepthTest, AGainOfMinus20DbNullsBy20DbAndAnExactCopyCompletely) {
  const std::vector<double> input = whiteNoise(20000);
  std::vector<double> delayed(input.size() + 7, 0.0), softer(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    delayed[i + 7] = input[i];
    softer[i] = 0.9 * input[i];
  }
  EXPECT_EQ(nullDepthDb(input, delayed, 7), std::numeric_limits<double>::infinity());
  EXPECT_NEAR(nullDepthDb(input, softer, 0), 20.0, 1e-9);
}

// Half the noise plus half of it two samples later is a comb filter with its
// notch at a quarter of the rate: the worst band falls far below the input.
TEST(NullDepthTest, ACombFilterIsFarFromFlatAndTheNoiseItselfIsFlat) {
  const std::vector<double> input = whiteNoise(44100);
  std::vector<double> comb(input.size(), 0.0);
  for (size_t i = 2; i < input.size(); ++i) comb[i] = 0.5 * (input[i] + input[i - 2]);
  EXPECT_EQ(worstBandDeviationDb(input, input, 0, 44100, 20000.0), 0.0);
  EXPECT_LT(worstBandDeviationDb(input, comb, 0, 44100, 20000.0), -10.0);
}

}  // namespace
}  // namespace tonequiver::hard_tune
