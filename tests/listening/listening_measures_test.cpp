// The listening measures on signals whose figures are known: a gain shows as a
// level change of that many dB, a delay is found to the sample, a burst shows as
// runaway, energy below and above 20 Hz is told apart, and a tone's tuning is
// judged by its cents from the nearest note.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "alignment.h"
#include "level_measures.h"
#include "low_end.h"
#include "tuning_share.h"

namespace tonequiver::listening {
namespace {

constexpr int kRate = 44100;

// A sung-like note: harmonics of `hz` at -12 dBFS with a 50 ms fade at either
// end, after `lead` seconds of silence, lasting `seconds`.
std::vector<double> note(double hz, double seconds, double lead = 0.3) {
  std::vector<double> s(static_cast<size_t>((lead + seconds + lead) * kRate), 0.0);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate - lead;
    if (t < 0.0 || t >= seconds) continue;
    const double fade = std::min({1.0, t / 0.05, (seconds - t) / 0.05});
    double v = 0.0;
    for (int k = 1; k <= 6; ++k) v += std::sin(2.0 * std::numbers::pi * k * hz * t) / k;
    s[i] = 0.25 * fade * v;
  }
  return s;
}

std::vector<double> scaled(std::vector<double> s, double db) {
  for (double& v : s) v *= std::pow(10.0, db / 20.0);
  return s;
}

std::vector<double> delayed(const std::vector<double>& s, long samples) {
  std::vector<double> out(s.size() + static_cast<size_t>(samples), 0.0);
  std::copy(s.begin(), s.end(), out.begin() + samples);
  return out;
}

TEST(ListeningMeasures, AGainIsALevelChangeAndAPeakRiseOfThatManyDb) {
  for (double db : {-6.0, 0.0, 3.0, 10.0}) {
    const std::vector<double> in = note(220.0, 2.0);
    const LevelChange c = levelChange(in, scaled(in, db), 0, kRate);
    EXPECT_NEAR(c.p95AbsChangeDb, std::abs(db), 1e-9) << db;
    EXPECT_NEAR(c.largestRiseDb, db, 1e-9) << db;
    EXPECT_NEAR(c.peakRiseDb, db, 1e-9) << db;
    EXPECT_EQ(c.windows, 20);  // 2 s of voice; silence below -50 dBFS is left out
  }
}

TEST(ListeningMeasures, ADelayIsFoundToTheSampleAndTheLevelsThenAgree) {
  const std::vector<double> in = note(180.0, 2.0);
  for (long lag : {0L, 1L, 37L, 2047L, 4000L}) {
    const std::vector<double> out = delayed(in, lag);
    EXPECT_EQ(findLag(in, out, 4096, kRate), lag);
    EXPECT_NEAR(levelChange(in, out, lag, kRate).p95AbsChangeDb, 0.0, 1e-9) << lag;
  }
  // An output that leads its input (negative lag) is found as well.
  EXPECT_EQ(findLag(delayed(in, 300), in, 4096, kRate), -300);
}

TEST(ListeningMeasures, ADelayIsFoundWhenTheOutputIsRetunedAndTooLoud) {
  const std::vector<double> in = note(200.0, 2.0);
  const std::vector<double> out =
      delayed(scaled(note(200.0 * std::pow(2.0, 0.3 / 12.0), 2.0), 8.0), 900);
  // Within two envelope steps (0.7 ms): far finer than the 10 ms windows it serves.
  EXPECT_NEAR(static_cast<double>(findLag(in, out, 4096, kRate)), 900.0, 32.0);
}

TEST(ListeningMeasures, ABurstShowsAsRunawayOfItsHeight) {
  const std::vector<double> in = note(220.0, 2.0);
  EXPECT_NEAR(runawayDb(in, in, 0, kRate), 0.0, 1e-9);
  for (double db : {6.0, 12.0}) {
    std::vector<double> out = in;
    // 30 ms in the held part of the note, `db` louder.
    for (long i = kRate; i < kRate + kRate * 3 / 100; ++i) out[i] *= std::pow(10.0, db / 20.0);
    EXPECT_NEAR(runawayDb(in, out, 0, kRate), db, 0.3) << db;
  }
}

TEST(ListeningMeasures, EnergyBelow20HzIsToldFromEnergyAbove) {
  struct Case {
    double hz;
    double lowestDb, highestDb;
  };
  // A 4th-order Butterworth both ways: -6 dB at 20 Hz, about -96 dB at 100 Hz.
  for (const Case& c : {Case{5.0, -0.5, 0.5}, Case{20.0, -6.5, -5.5}, Case{100.0, -200.0, -70.0},
                        Case{1000.0, -200.0, -70.0}}) {
    std::vector<double> tone(static_cast<size_t>(4 * kRate));
    for (size_t i = 0; i < tone.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double fade = std::min({1.0, t / 1.0, (4.0 - t) / 1.0});
      tone[i] = 0.5 * fade * std::sin(2.0 * std::numbers::pi * c.hz * t);
    }
    const double db = energyBelow20HzDb(tone, tone, kRate);
    EXPECT_GE(db, c.lowestDb) << c.hz;
    EXPECT_LE(db, c.highestDb) << c.hz;
  }
}

TEST(ListeningMeasures, TuningShareCountsNotesWithin15Cents) {
  struct Case {
    double centsOff;
    double share;
  };
  for (const Case& c : {Case{0.0, 1.0}, Case{10.0, 1.0}, Case{-12.0, 1.0}, Case{25.0, 0.0},
                        Case{-40.0, 0.0}, Case{50.0, 0.0}}) {
    const double hz = 220.0 * std::pow(2.0, c.centsOff / 1200.0);
    const TuningShare t = tuningShare(note(hz, 2.0), kRate);
    EXPECT_GT(t.voicedFrames, 150) << c.centsOff;  // 2 s at 512 samples a frame
    EXPECT_NEAR(t.shareWithin15Cents, c.share, 0.05) << c.centsOff;
  }
  EXPECT_EQ(tuningShare(std::vector<double>(kRate, 0.0), kRate).voicedFrames, 0);
}

}  // namespace
}  // namespace tonequiver::listening
