// The hostile host's own checks: a buffer at a page end faults one byte past
// its end and shows a write below its start, and the output judge holds its
// bound after bad input for exactly a second.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "guarded_buffer.h"
#include "output_judge.h"

namespace fuzz {
namespace {

TEST(GuardedBuffer, OneBytePastTheEndFaults) {
  GuardedBuffer buffer(24);
  buffer.data()[23] = 1;
  EXPECT_DEATH(
      {
        volatile uint8_t* past = buffer.data() + 24;
        *past = 1;
      },
      "");
}

TEST(GuardedBuffer, AWriteBelowTheStartBreaksACanary) {
  GuardedBuffer buffer(24);
  EXPECT_TRUE(buffer.canariesIntact());
  buffer.data()[-1] = 0;
  EXPECT_FALSE(buffer.canariesIntact());
}

TEST(OutputJudge, BoundsTheLevelAtEightTimesTheRecentPeak) {
  OutputJudge judge(LevelChecks::on);
  judge.setRate(8000.0);
  const char* why = nullptr;
  for (int i = 0; i < 100; ++i) judge.input(0.5);
  EXPECT_TRUE(judge.output(4.0, why));
  EXPECT_FALSE(judge.output(4.01, why));
  EXPECT_FALSE(judge.output(std::numeric_limits<double>::quiet_NaN(), why));
}

TEST(OutputJudge, HoldsForOneSecondAfterBadInputWhichRaisesNoBound) {
  OutputJudge judge(LevelChecks::on);
  judge.setRate(8000.0);
  const char* why = nullptr;
  judge.input(0.1);
  judge.input(1e19);
  for (int i = 1; i < 8000; ++i) {
    judge.input(0.1);
    ASSERT_TRUE(judge.output(1e17, why)) << i;
  }
  judge.input(0.1);
  EXPECT_TRUE(judge.output(0.8, why));
  EXPECT_FALSE(judge.output(0.81, why));
}

TEST(OutputJudge, ReportModeCountsWithoutFailing) {
  OutputJudge judge(LevelChecks::report);
  judge.setRate(8000.0);
  const char* why = nullptr;
  judge.input(0.25);
  EXPECT_TRUE(judge.output(3.0, why));
  EXPECT_TRUE(judge.output(HUGE_VAL, why));
  EXPECT_EQ(judge.overLevel().count, 1u);
  EXPECT_EQ(judge.nonFinite().count, 1u);
  EXPECT_DOUBLE_EQ(judge.overLevel().worstRatio, 12.0);
}

}  // namespace
}  // namespace fuzz
