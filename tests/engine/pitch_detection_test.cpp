// Pitch detection: whole frames through detectPitch, and the peak search and
// pitch arithmetic on chosen autocorrelations through choosePitch.
#include "pitch_detection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

#include "correction_engine.h"
#include "stages.h"

namespace tonequiver {
namespace {

// Semitones relative to refA of a period of `lag` samples, in double precision.
double pitchOfLag(double lag, double rate, double refA) {
  return -12.0 * std::log2(refA * lag / rate);
}

class PitchDetection : public ::testing::Test {
 protected:
  void SetUp() override { setupEngine(engine, 44100); }

  // A sine whose oldest sample sits at inWrite, as the block driver leaves it.
  void fillSine(double frequency, double amplitude, uint32_t write = 512) {
    engine.inWrite = write;
    for (uint32_t k = 0; k < engine.bufSize; ++k) {
      const double phase = 2.0 * M_PI * frequency * k / engine.engineRate;
      engine.inBuf[(write + k) % engine.bufSize] = static_cast<float>(amplitude * std::sin(phase));
    }
  }

  void fillSilence() {
    for (uint32_t k = 0; k < engine.bufSize; ++k) engine.inBuf[k] = 0.0f;
  }

  // A normalised autocorrelation that is 0 except at the given lags.
  void setAutocorrelation(std::initializer_list<std::pair<uint32_t, float>> values) {
    for (uint32_t i = 0; i < engine.bufSize; ++i) engine.fftTime[i] = 0.0f;
    engine.fftTime[0] = 1.0f;
    for (const auto& [lag, value] : values) engine.fftTime[lag] = value;
  }

  CorrectionEngine engine;
};

// The search runs before any window compensation, so the window's decay pulls
// the 200.45-sample period down to lag 198; the confidence is compensated.
TEST_F(PitchDetection, SineOf220HzIsFoundAtLag198WhereverTheBufferWraps) {
  fillSine(220.0, 0.5, 512);
  detectPitch(engine);
  EXPECT_NEAR(engine.inPitch, -11.787, 5e-4);
  EXPECT_NEAR(pitchOfLag(198.0, 44100.0, 440.0), -11.787, 5e-4);
  EXPECT_NEAR(engine.confidence, 0.997, 5e-4);

  const float pitch = engine.inPitch;
  const float confidence = engine.confidence;
  for (uint32_t write : {0u, 1u, 1500u, 2047u}) {
    fillSine(220.0, 0.5, write);
    detectPitch(engine);
    EXPECT_EQ(engine.inPitch, pitch) << "inWrite " << write;
    EXPECT_EQ(engine.confidence, confidence) << "inWrite " << write;
  }
}

// A peak whose neighbours are equal refines to its own lag exactly.
TEST_F(PitchDetection, SymmetricPeaksGiveThePitchOfTheirLag) {
  struct Case {
    uint32_t lag;
    float pitch;
  };
  for (const Case c : {Case{441, -25.650043f}, Case{100, 0.039301f}, Case{200, -11.960698f}}) {
    setAutocorrelation({{c.lag - 1, 0.5f}, {c.lag, 0.9f}, {c.lag + 1, 0.5f}});
    choosePitch(engine);
    EXPECT_NEAR(engine.inPitch, c.pitch, 2e-6) << "lag " << c.lag;
    EXPECT_EQ(engine.confidence, 0.9f * engine.windowAcfInv[c.lag]) << "lag " << c.lag;
  }
}

// Which lag wins: the highest local maximum, the smaller of two equal ones, the
// left end of a flat top (the refinement then moves half a sample to its right).
// A lag no higher than the one before never qualifies, even when that one lies
// below lagMin (61 at 44100 Hz) and so cannot win itself.
TEST_F(PitchDetection, PeakSearchRules) {
  struct Case {
    const char* what;
    std::initializer_list<std::pair<uint32_t, float>> r;
    double centre;
  };
  const Case cases[] = {
      {"highest wins", {{150, 0.8f}, {300, 0.9f}}, 300.0},
      {"equal heights: smaller lag", {{150, 0.9f}, {300, 0.9f}}, 150.0},
      {"flat top: left end", {{300, 0.9f}, {301, 0.9f}}, 300.5},
      {"equal to the lag before: not a peak", {{61, 0.9f}, {62, 0.9f}}, -1.0},
      {"below zero never qualifies", {{150, -0.1f}, {149, -0.2f}, {151, -0.2f}}, -1.0},
  };
  for (const Case& c : cases) {
    engine.inPitch = 100.0f;
    engine.confidence = 0.0f;
    setAutocorrelation(c.r);
    choosePitch(engine);
    if (c.centre < 0.0) {
      EXPECT_EQ(engine.confidence, 0.0f) << c.what;
      EXPECT_EQ(engine.inPitch, 100.0f) << c.what;
    } else {
      EXPECT_NEAR(engine.inPitch, pitchOfLag(c.centre, 44100.0, 440.0), 1e-4) << c.what;
    }
  }
}

// Neighbours far below zero put the centre of mass outside its three points
// (here at lag 298 for a peak at 300, or at an infinite lag when the three sum
// to 0); the peak's own lag is kept instead.
TEST_F(PitchDetection, CentreOutsideItsThreePointsFallsBackToThePeakLag) {
  for (const float before : {-0.3f, -0.4f}) {
    engine.inPitch = 100.0f;
    setAutocorrelation({{299, before}, {300, 0.9f}, {301, -0.5f}});
    choosePitch(engine);
    EXPECT_NEAR(engine.inPitch, pitchOfLag(300.0, 44100.0, 440.0), 1e-4) << before;
  }
}

TEST_F(PitchDetection, ConfidenceAtTheThresholdIsVoiced) {
  engine.windowAcfInv[300] = 1.0f;
  for (const float best : {0.7f, std::nextafter(0.7f, 0.0f)}) {
    engine.inPitch = 100.0f;
    setAutocorrelation({{300, best}});
    choosePitch(engine);
    EXPECT_EQ(engine.confidence, best);
    if (best >= engine.voicedThreshold) {
      EXPECT_NEAR(engine.inPitch, pitchOfLag(300.0, 44100.0, 440.0), 1e-4);
    } else {
      EXPECT_EQ(engine.inPitch, 100.0f);
    }
  }
}

// The search covers lagMin ... lagMax - 1, a peak just outside is not seen.
TEST(PitchDetectionLagRange, FirstAndLastSearchedLagPerRate) {
  struct Case {
    uint32_t rate, first, last;
  };
  for (const Case c : {Case{44100, 62, 629}, Case{48000, 68, 684}, Case{96000, 137, 1370}}) {
    CorrectionEngine engine;
    setupEngine(engine, c.rate);
    for (const uint32_t lag : {c.first - 1, c.first, c.last, c.last + 1}) {
      for (uint32_t i = 0; i < engine.bufSize; ++i) engine.fftTime[i] = 0.0f;
      engine.fftTime[0] = 1.0f;
      engine.fftTime[lag] = 0.9f;
      engine.confidence = 0.0f;
      choosePitch(engine);
      const bool searched = lag >= c.first && lag <= c.last;
      EXPECT_EQ(engine.confidence > 0.0f, searched) << c.rate << " Hz, lag " << lag;
    }
  }
}

// Without a peak the period falls back to periodMin: after a voiced passage
// the held confidence stores the pitch of periodMin.
TEST_F(PitchDetection, SilenceAfterAVoicedPassageStoresThePitchOfPeriodMin) {
  fillSine(220.0, 0.5);
  detectPitch(engine);
  const float voicedConfidence = engine.confidence;
  ASSERT_GE(voicedConfidence, engine.voicedThreshold);

  fillSilence();
  detectPitch(engine);
  EXPECT_NEAR(engine.inPitch, 8.038216f, 2e-6);
  EXPECT_EQ(engine.confidence, voicedConfidence);
}

TEST_F(PitchDetection, DigitalSilenceFromSetupKeepsTheStartValues) {
  detectPitch(engine);
  EXPECT_EQ(engine.inPitch, 0.0f);
  EXPECT_EQ(engine.confidence, 0.0f);
}

// Frames so quiet that 1/r[0] is no float, and frames holding Inf or NaN, are
// searched as silence; no NaN or Inf reaches the pitch or the confidence.
// 1e-22 is still measured; at 1e-23 and 1e-24 r[0] is a tiny nonzero value.
TEST_F(PitchDetection, TinyAndNonFiniteFramesAreMeasuredOrTreatedAsSilence) {
  fillSine(220.0, 1e-22);
  detectPitch(engine);
  EXPECT_NEAR(engine.inPitch, -11.787, 5e-4);

  const float voicedConfidence = engine.confidence;
  for (const double amplitude : {1e-23, 1e-24, 1e-30}) {
    fillSine(220.0, amplitude);
    detectPitch(engine);
    EXPECT_NEAR(engine.inPitch, 8.038216f, 2e-6) << amplitude;
    EXPECT_EQ(engine.confidence, voicedConfidence) << amplitude;
  }
  for (const float bad :
       {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 3e38f}) {
    fillSine(220.0, 0.5);
    engine.inBuf[(engine.inWrite + engine.bufSize - 700) % engine.bufSize] = bad;
    detectPitch(engine);
    EXPECT_TRUE(std::isfinite(engine.inPitch)) << bad;
    EXPECT_TRUE(std::isfinite(engine.confidence)) << bad;
  }
}

}  // namespace
}  // namespace tonequiver
