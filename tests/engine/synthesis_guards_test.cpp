// The synthesis guards acting on small signals made to set them off: a
// shifted residual far louder than the input it stands for runs away, and a
// corrected sample far above the input's recent peak meets the peak ceiling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "correction_engine.h"
#include "recent_input.h"
#include "stages.h"

namespace tonequiver {
namespace {

constexpr uint32_t kRate = 44100;

// A 200 Hz sine of `level` at sample i.
float tone(double level, uint32_t i) {
  return static_cast<float>(level * std::sin(2.0 * std::numbers::pi * 200.0 * i / kRate));
}

// Its first difference: the residual a lattice without any envelope stored
// leaves of it, which the synthesis takes back to the tone.
float residual(double level, uint32_t i) {
  return i == 0 ? tone(level, 0) : tone(level, i) - tone(level, i - 1);
}

class SynthesisGuards : public ::testing::Test {
 protected:
  void SetUp() override {
    setupEngine(engine, kRate);
    prepareFormantSynthesis(engine);
  }
  // One sample of formant correction as the driver runs it, the input's
  // recent peaks tracked from `dry`.
  float correct(float shifted, float dry, uint32_t i) {
    trackRecentPeaks(engine, dry);
    const float corrected = synthesiseFormants(engine, shifted, i % engine.bufSize);
    return guardFormantSynthesis(engine, corrected, dry);
  }
  ~SynthesisGuards() override { releaseEngine(engine); }

  CorrectionEngine engine;
};

// A residual 50 dB above the quiet input's (with no envelope stored the lattice
// passes it on as v): the smoothed power of v passes 16 times the input's
// first-difference peak squared, so the synthesis restarts and the sample is
// 0. With the fade open the lattice is then damped for a tenth of a second;
// with the fade still closed a restart is all.
TEST_F(SynthesisGuards, ARunawayRestartsAndDampsOnlyWithTheFadeOpen) {
  const struct {
    float mute;
    uint32_t dampedSamples;
  } cases[] = {{1.0f, kRate / 10}, {0.3f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mute);
    SetUp();
    uint32_t i = 0;
    for (; i < 2 * engine.bufSize; ++i) correct(residual(1e-3, i), tone(1e-3, i), i);
    ASSERT_EQ(engine.guards.synthesisRestarts, 0u);

    engine.synthesis.formantMute = c.mute;
    uint32_t restartAt = 0;
    for (; engine.guards.synthesisRestarts == 0 && i < 3 * engine.bufSize; ++i) {
      const float out = correct(residual(1e-3, i) * 300.0f, tone(1e-3, i), i);
      if (engine.guards.synthesisRestarts > 0) {
        restartAt = i;
        EXPECT_EQ(out, 0.0f);
      }
    }
    ASSERT_EQ(engine.guards.synthesisRestarts, 1u) << "no runaway";
    EXPECT_EQ(engine.guards.synthesisPower, 0.0);
    EXPECT_EQ(engine.guards.synthesisDampedSamples, c.dampedSamples);

    // Back to a residual at the input's level: the damping runs out one
    // sample at a time, and nothing runs away again.
    for (; i < restartAt + kRate / 10 + 10; ++i) correct(residual(1e-3, i), tone(1e-3, i), i);
    EXPECT_EQ(engine.guards.synthesisRestarts, 1u);
    EXPECT_EQ(engine.guards.synthesisDampedSamples, 0u);
  }
}

// A corrected sample a hundred times the input's recent peak leaves the level
// guard at 1.25 times that peak: the gain drops at once, so the bound at 8
// times the peak, behind it, is not reached and nothing restarts.
TEST_F(SynthesisGuards, ThePeakCeilingHoldsALoudSampleAtOneAndAQuarterTimesTheRecentPeak) {
  uint32_t i = 0;
  for (; i < 2 * engine.bufSize; ++i) correct(residual(0.01, i), tone(0.01, i), i);
  const double peak = static_cast<double>(engine.guards.recentInputPeak.value());
  ASSERT_GT(peak, 0.009);
  for (const float loud : {1.0f, -1.0f}) {
    SCOPED_TRACE(loud);
    trackRecentPeaks(engine, tone(0.01, i));
    const float out = guardFormantSynthesis(engine, loud, tone(0.01, i));
    ++i;
    EXPECT_NEAR(std::fabs(static_cast<double>(out)), 1.25 * peak, 1e-6 * peak);
    EXPECT_EQ(std::signbit(out), std::signbit(loud));
  }
  EXPECT_EQ(engine.guards.synthesisRestarts, 0u);
}

// The level guard lifts a quieter corrected voice over tens of milliseconds
// and lowers a louder one within a few: a lift as quick as the cut met the
// grains of an onset at a gain the peak ceiling had to cut at once.
TEST_F(SynthesisGuards, TheGainRisesAboveOneSlowlyAndFallsQuickly) {
  const struct {
    double wetScale;  // the corrected signal against the dry one
    double target;
    double at20msLow, at20msHigh;
  } cases[] = {{1.0 / 1.2, 1.2, 1.0, 1.1}, {1.25, 0.8, 0.79, 0.81}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    SetUp();
    uint32_t i = 0;
    const auto run = [&](uint32_t samples) {
      for (const uint32_t end = i + samples; i < end; ++i) {
        trackRecentPeaks(engine, tone(0.1, i));
        guardFormantSynthesis(engine, tone(0.1 * c.wetScale, i), tone(0.1, i));
      }
    };
    run(kRate / 50);
    EXPECT_GT(engine.guards.levelGain, c.at20msLow);
    EXPECT_LT(engine.guards.levelGain, c.at20msHigh);
    run(kRate * 3 / 10);
    // Within 2 %: the powers ripple at twice the tone's frequency, and a
    // lift that follows a dip faster than a rise settles a little low.
    EXPECT_NEAR(engine.guards.levelGain, c.target, 0.02 * c.target);
  }
  EXPECT_EQ(engine.guards.synthesisRestarts, 0u);
}

}  // namespace
}  // namespace tonequiver
