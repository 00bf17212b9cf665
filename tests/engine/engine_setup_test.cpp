// Engine setup: sizes, lag bounds, tables and cleared state for each rate.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "block_driver.h"
#include "correction_engine.h"
#include "test_signals.h"

namespace tonequiver {
namespace {

struct RecordingSink : LatencySink {
  void declareLatency(int32_t samples) override { reported.push_back(samples); }
  std::vector<int32_t> reported;
};

struct RateCase {
  uint32_t rate;
  uint32_t bufSize;
  uint32_t lagMin;
  uint32_t lagMax;
};

class SetupPerRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(SetupPerRate, SizesLagBoundsAndLatency) {
  const RateCase c = GetParam();
  CorrectionEngine engine;
  RecordingSink sink;
  engine.latencySink = &sink;
  setupEngine(engine, c.rate);
  EXPECT_EQ(engine.engineRate, c.rate);
  EXPECT_EQ(engine.bufSize, c.bufSize);
  EXPECT_EQ(engine.detection.corrSize, c.bufSize / 2 + 1);
  EXPECT_EQ(hopSize(engine), c.bufSize / 4);
  EXPECT_EQ(engine.detection.lagMin, c.lagMin);
  EXPECT_EQ(engine.detection.lagMax, c.lagMax);
  ASSERT_EQ(sink.reported.size(), 1u);
  EXPECT_EQ(sink.reported[0], static_cast<int32_t>(c.bufSize - 1));
}

INSTANTIATE_TEST_SUITE_P(
    TypicalRates, SetupPerRate,
    ::testing::Values(RateCase{22050, 2048, 31, 315}, RateCase{44100, 2048, 62, 630},
                      RateCase{48000, 2048, 68, 685}, RateCase{88199, 2048, 125, 1025},
                      RateCase{88200, 4096, 125, 1260}, RateCase{96000, 4096, 137, 1371},
                      RateCase{176399, 4096, 251, 2049}, RateCase{176400, 8192, 251, 2520},
                      RateCase{192000, 8192, 274, 2742}));

TEST(EngineSetup, ConstantsAt44100) {
  CorrectionEngine engine;
  setupEngine(engine, 44100);
  EXPECT_EQ(engine.overlap, 4u);
  EXPECT_EQ(engine.formantOrder, 12u);
  EXPECT_EQ(engine.refA, 440.0f);
  EXPECT_EQ(engine.voicedThreshold, 0.7f);
  EXPECT_EQ(static_cast<double>(engine.detection.periodMax), 0.014285714365541935);
  EXPECT_EQ(static_cast<double>(engine.detection.periodMin), 0.0014285714132711291);
  EXPECT_EQ(engine.analysis.formantAlpha, 0.9875471f);
  EXPECT_EQ(engine.synthesis.flpAlpha, 0.998434842f);
  EXPECT_EQ(engine.synthesis.formantMuteAlpha, 0.999843359f);
  EXPECT_EQ(engine.warpLambda, -0.756455839f);
  EXPECT_EQ(engine.synthesis.formantMute, 1.0f);
  EXPECT_NEAR(engine.inPhaseInc, 0.0022675737468, 1e-12);
  EXPECT_EQ(engine.outPhaseInc, engine.inPhaseInc);
  EXPECT_EQ(engine.phaseIncRatio, 1.0);
  EXPECT_EQ(engine.inPitch, 0.0f);
  EXPECT_EQ(engine.target.outPitch, 0.0f);
}

// A host that drops the rate after playback (96 kHz to 44.1 kHz): the new
// setup starts the shifter afresh and leaves no synthesis work of the old
// rate pending, whose column would lie past the new rows (the sanitizer
// builds see such a read).
TEST(EngineSetup, RateChangeAfterPlaybackStartsAfresh) {
  CorrectionEngine engine;
  setupEngine(engine, 44100);
  setupEngine(engine, 96000);
  EXPECT_EQ(engine.outPhaseInc, engine.inPhaseInc);
  const std::vector<double> voice = test::widened(test::voiceLike(2098));
  std::vector<double> out0(voice.size()), out1(voice.size());
  processBlock(engine, voice.data(), out0.data(), out1.data(), 2098);

  setupEngine(engine, 44100);
  EXPECT_EQ(engine.outPhaseInc, engine.inPhaseInc);
  EXPECT_EQ(engine.phaseIncRatio, 1.0);
  EXPECT_FALSE(engine.synthesis.synthesisPassesReady);
  processBlock(engine, voice.data(), out0.data(), out1.data(), 1);

  // From then on the engine runs exactly as one set up at 44.1 kHz alone.
  CorrectionEngine fresh;
  setupEngine(fresh, 44100);
  fresh.inPitch = engine.inPitch;
  fresh.confidence = engine.confidence;
  fresh.target.outPitch = engine.target.outPitch;
  std::vector<double> expected0(voice.size()), expected1(voice.size());
  processBlock(fresh, voice.data(), expected0.data(), expected1.data(), 1);
  processBlock(engine, voice.data() + 1, out0.data(), out1.data(), 2097);
  processBlock(fresh, voice.data() + 1, expected0.data(), expected1.data(), 2097);
  EXPECT_EQ(out1, expected1);
}

// The warp formula takes the rate in kilohertz: taken in hertz, its
// arctangent saturates and every rate gets about -0.8757. Above 48 kHz the
// warp keeps 48 kHz's slope at 0 Hz per hertz, so a voice's formants land on
// the same share of the warped axis at every rate.
TEST(EngineSetup, WarpCoefficientFollowsTheRate) {
  for (const auto& [rate, lambda] : {std::pair{44100u, -0.756455839f}, {48000u, -0.766059756f}}) {
    CorrectionEngine engine;
    setupEngine(engine, rate);
    EXPECT_EQ(engine.warpLambda, lambda) << rate;
  }
  // tan(warped / 2) = (1 - lambda) / (1 + lambda) * tan(w / 2) for the
  // section's all-pass: the warped position of 4 kHz, as a share of the axis.
  const auto warpedShare = [](uint32_t rate, double hz) {
    CorrectionEngine engine;
    setupEngine(engine, rate);
    const double l = static_cast<double>(engine.warpLambda);
    const double w = 3.141592653589793 * hz / static_cast<double>(rate);
    return 2.0 * std::atan((1.0 - l) / (1.0 + l) * std::tan(w)) / 3.141592653589793;
  };
  for (const uint32_t rate : {88200u, 96000u, 176400u, 192000u}) {
    for (const double hz : {500.0, 4000.0}) {
      EXPECT_NEAR(warpedShare(rate, hz), warpedShare(48000, hz), 0.02) << rate << " " << hz;
    }
  }
}

TEST(EngineSetup, Windows) {
  CorrectionEngine engine;
  setupEngine(engine, 44100);
  const uint32_t n = engine.bufSize;
  EXPECT_EQ(engine.shifter.grainWindow[0], 0.0f);
  EXPECT_EQ(engine.shifter.grainWindow[n / 2], 1.0f);
  EXPECT_FLOAT_EQ(engine.shifter.grainWindow[n / 4], 0.5f);
  for (uint32_t i = 0; i < n / 4; ++i) ASSERT_EQ(engine.detection.analysisWindow[i], 0.0f) << i;
  for (uint32_t i = 3 * n / 4; i < n; ++i) ASSERT_EQ(engine.detection.analysisWindow[i], 0.0f) << i;
  EXPECT_EQ(engine.detection.analysisWindow[n / 4], 0.0f);
  EXPECT_GT(engine.detection.analysisWindow[3 * n / 4 - 1], 0.0f);
  EXPECT_NEAR(engine.detection.analysisWindow[3 * n / 4 - 1], 2.4e-6, 0.2e-6);
}

// Against the circular autocorrelation of the window summed directly in
// double precision. The table comes through a single-precision transform of
// log2(N) stages, each rounding relative to the lag-0 value, so the normalised
// autocorrelation 1 / entry may be off by about log2(N) single-precision ulps
// in absolute terms; lags that close to the 1e-6 cut-off may go either way.
TEST(EngineSetup, WindowAutocorrelationInverseIsTheReciprocalOfTheWindowsAutocorrelation) {
  CorrectionEngine engine;
  setupEngine(engine, 44100);
  const uint32_t n = engine.bufSize;
  std::vector<double> direct(n, 0.0);
  for (uint32_t lag = 0; lag < n; ++lag) {
    for (uint32_t i = 0; i < n; ++i) {
      direct[lag] += static_cast<double>(engine.detection.analysisWindow[i]) *
                     static_cast<double>(engine.detection.analysisWindow[(i + lag) % n]);
    }
  }
  EXPECT_EQ(engine.detection.windowAcfInv[0], 1.0f);
  const double tolerance = std::log2(static_cast<double>(n)) * 0x1p-24;
  const double cutOff = 1e-6;
  int compensated = 0;
  for (uint32_t lag = 1; lag < n; ++lag) {
    const double v = direct[lag] / direct[0];
    const float entry = engine.detection.windowAcfInv[lag];
    if (v < cutOff - tolerance) {
      EXPECT_EQ(entry, 0.0f) << lag;
    } else if (v > cutOff + tolerance) {
      ASSERT_GT(entry, 0.0f) << lag;
      EXPECT_NEAR(1.0 / static_cast<double>(entry), v, tolerance) << lag;
      ++compensated;
    }
  }
  // Only the lags near half a buffer, where the window barely overlaps
  // itself, go without compensation.
  EXPECT_GT(compensated, static_cast<int>(n) - 100);
}

TEST(EngineSetup, NewRateStartsFromClearedState) {
  CorrectionEngine engine;
  setupEngine(engine, 44100);
  engine.inBuf[5] = 1.0f;
  engine.outBuf[7] = 1.0f;
  engine.inWrite = 100;
  engine.synthesis.formantMute = 0.0f;
  engine.inPitch = 3.0f;
  engine.paramMix = 0.25f;
  setupEngine(engine, 96000);
  EXPECT_EQ(engine.inBuf[5], 0.0f);
  EXPECT_EQ(engine.outBuf[7], 0.0f);
  EXPECT_EQ(engine.inWrite, 0u);
  EXPECT_EQ(engine.synthesis.formantMute, 1.0f);
  // The pitch fields and the parameter cache are not setup's to touch.
  EXPECT_EQ(engine.inPitch, 3.0f);
  EXPECT_EQ(engine.paramMix, 0.25f);
}

TEST(EngineSetup, ReleaseIsSafeTwiceAndRepeatedSetupsFreeTheirMemory) {
  CorrectionEngine engine;
  releaseEngine(engine);
  // Run under the leak checker: every setup frees what the previous one made.
  for (int i = 0; i < 50; ++i) setupEngine(engine, i % 2 == 0 ? 44100u : 96000u);
  releaseEngine(engine);
  releaseEngine(engine);
  EXPECT_EQ(engine.inBuf, nullptr);
  EXPECT_EQ(engine.detection.fft, nullptr);
}

}  // namespace
}  // namespace tonequiver
