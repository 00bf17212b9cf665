// Formant analysis: bit-exact agreement with the straightforward formulation,
// the plain lattice at zero warp, the edge cases of the first difference, and
// recovery from non-finite and overflowing input.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "block_driver.h"
#include "correction_engine.h"
#include "denormal_guard.h"
#include "formant_analysis_reference.h"
#include "formant_estimate.h"
#include "recent_input.h"
#include "rounded_quotient.h"
#include "stages.h"
#include "test_seed.h"
#include "test_signals.h"

namespace tonequiver {
namespace {

constexpr uint32_t kRate = 44100;

uint32_t bits(float x) {
  return std::bit_cast<uint32_t>(x);
}

// Bit for bit: the lattice state and the whole coefficient history.
void expectSameAnalysisState(const CorrectionEngine& a, const CorrectionEngine& b) {
  EXPECT_EQ(bits(a.analysis.fhpPrev), bits(b.analysis.fhpPrev));
  for (uint32_t k = 0; k < a.formantOrder; ++k) {
    EXPECT_EQ(bits(a.analysis.fsigPower[k]), bits(b.analysis.fsigPower[k])) << k;
    EXPECT_EQ(bits(a.analysis.fkCross[k]), bits(b.analysis.fkCross[k])) << k;
    EXPECT_EQ(bits(a.analysis.fsmoothCoef[k]), bits(b.analysis.fsmoothCoef[k])) << k;
    EXPECT_EQ(bits(a.analysis.fbState[k]), bits(b.analysis.fbState[k])) << k;
    EXPECT_EQ(bits(a.analysis.fcState[k]), bits(b.analysis.fcState[k])) << k;
    for (uint32_t i = 0; i < a.bufSize; ++i) {
      ASSERT_EQ(bits(a.fcoefHistory[k][i]), bits(b.fcoefHistory[k][i])) << k << " " << i;
    }
  }
}

using test::voiceLike;

// White noise whose level jumps every 700 samples across 10^-6 … 10^3.
std::vector<float> noiseWithLevelJumps(size_t length, double scale) {
  std::mt19937 random(::test::seedFromEnvironment(1234));
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_real_distribution<double> decade(-6.0, 3.0);
  std::vector<float> signal(length);
  double level = 1.0;
  for (size_t i = 0; i < length; ++i) {
    if (i % 700 == 0) level = std::pow(10.0, decade(random));
    signal[i] = static_cast<float>(scale * level * unit(random));
  }
  return signal;
}

std::vector<float> clicksAndSilence(size_t length) {
  std::vector<float> signal(length, 0.0f);
  for (size_t i = 0; i < length; i += 997) signal[i] = (i / 997) % 2 == 0 ? 0.8f : -1.0f;
  for (size_t i = length / 2; i < length / 2 + 300; ++i) signal[i] = 0.5f;  // a step
  return signal;
}

class FormantAnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh(engine); }
  static void fresh(CorrectionEngine& en) { setupEngine(en, kRate); }
  // Feeds the signal through the analysis with the write index running round
  // the buffer as the driver runs it.
  static std::vector<float> analyse(CorrectionEngine& en, const std::vector<float>& input,
                                    uint32_t firstIndex = 0) {
    std::vector<float> out(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
      out[i] = analyseFormants(en, input[i], static_cast<uint32_t>((firstIndex + i) % en.bufSize));
    }
    return out;
  }
  CorrectionEngine engine;
};

TEST_F(FormantAnalysisTest, MatchesTheStraightforwardFormulationBitForBit) {
  const std::vector<std::pair<const char*, std::vector<float>>> signals = {
      {"voice", voiceLike(12000)},
      {"noise with level jumps", noiseWithLevelJumps(12000, 1.0)},
      {"very quiet noise", noiseWithLevelJumps(6000, 1e-17)},
      {"very loud noise", noiseWithLevelJumps(6000, 1e14)},
      {"clicks, a step and silence", clicksAndSilence(8000)},
  };
  for (const bool flushDenormals : {false, true}) {
    for (const auto& [name, input] : signals) {
      SCOPED_TRACE(std::string(name) + (flushDenormals ? ", subnormals flushed" : ""));
      CorrectionEngine reference;
      fresh(reference);
      fresh(engine);
      std::optional<DenormalGuard> guard;
      if (flushDenormals) guard.emplace();
      for (size_t i = 0; i < input.size(); ++i) {
        const auto index = static_cast<uint32_t>(i % engine.bufSize);
        const float expected = straightforwardAnalysis(reference, input[i], index);
        ASSERT_TRUE(std::isfinite(expected)) << i;
        ASSERT_EQ(bits(analyseFormants(engine, input[i], index)), bits(expected)) << i;
      }
      guard.reset();
      expectSameAnalysisState(engine, reference);
    }
  }
}

// The driver runs the analysis as a pipeline over each block; it must leave
// exactly what the per-sample analysis leaves, residuals, coefficient history
// and lattice state, whatever the block size, also where overflowing input
// makes it clear the lattice and analyse the samples in flight again.
TEST_F(FormantAnalysisTest, TheBlockPipelineEqualsThePerSampleAnalysis) {
  std::vector<float> overflowing = voiceLike(9000);
  for (size_t i = 4000; i < 4040; ++i) overflowing[i] = i % 3 == 0 ? 1e30f : -FLT_MAX;
  overflowing[6000] = 3e38f;
  const std::vector<std::pair<const char*, std::vector<float>>> signals = {
      {"voice", voiceLike(9000)},
      {"noise with level jumps", noiseWithLevelJumps(9000, 1.0)},
      {"very loud noise", noiseWithLevelJumps(5000, 1e14)},
      {"overflowing bursts", overflowing},
      // Hops that detect it shorten the power smoothing.
      {"high sung vowel", test::vowelTone(440.0, test::kAh, 9000)},
      // Hops that detect it lengthen the coefficient smoothing.
      {"low sung vowel", test::vowelTone(150.0, test::kAh, 9000)},
  };
  for (const uint32_t block : {1u, 3u, 7u, 100u, 4096u}) {
    for (const auto& [name, input] : signals) {
      SCOPED_TRACE(std::string(name) + ", blocks of " + std::to_string(block));
      const size_t length = block < 7 ? 3000 : input.size();
      // Both engines new: a second setup would keep the pitch heard before.
      CorrectionEngine driven, reference;
      fresh(driven);
      fresh(reference);
      const std::vector<double> hostInput(input.begin(), input.begin() + length);
      std::vector<double> left(block), right(block);
      std::vector<float> residuals(length);
      for (size_t start = 0; start < length; start += block) {
        const auto frames = static_cast<uint32_t>(std::min<size_t>(block, length - start));
        processBlock(driven, hostInput.data() + start, left.data(), right.data(), frames);
        // The driver's order: the sample and its recent peaks, its analysis,
        // and at a hop the pitch and the margin and regulariser it hands on.
        for (size_t i = start; i < start + frames; ++i) {
          const uint32_t writeIndex = reference.inWrite;
          const float sample = std::isfinite(input[i]) ? input[i] : 0.0f;
          reference.inBuf[writeIndex] = sample;
          trackRecentPeaks(reference, sample);
          residuals[i] = analyseFormants(reference, sample, writeIndex);
          reference.inWrite = (writeIndex + 1) % reference.bufSize;
          if (reference.inWrite % hopSize(reference) == 0) {
            detectPitch(reference);
            updateFormantMargin(reference);
          }
        }
        // The buffer holds the block's last bufSize residuals, but for the
        // newest samples while calls of one or two run the analysis behind.
        const size_t complete = start + frames - driven.analysis.formantPipeline.inFlight;
        for (size_t i = start + frames - std::min<size_t>(frames, driven.bufSize); i < complete;
             ++i) {
          ASSERT_EQ(bits(driven.whitenedBuf[i % driven.bufSize]), bits(residuals[i])) << i;
        }
      }
      const size_t inFlight = driven.analysis.formantPipeline.inFlight;
      completeFormantPipeline(driven);
      for (size_t i = length - inFlight; i < length; ++i) {
        ASSERT_EQ(bits(driven.whitenedBuf[i % driven.bufSize]), bits(residuals[i])) << i;
      }
      expectSameAnalysisState(driven, reference);
      EXPECT_EQ(driven.analysis.formantMargin, reference.analysis.formantMargin);
      EXPECT_EQ(driven.analysis.formantRegulariser, reference.analysis.formantRegulariser);
      EXPECT_EQ(driven.analysis.formantPowerAlpha, reference.analysis.formantPowerAlpha);
      EXPECT_EQ(driven.analysis.formantCoefSmoothing, reference.analysis.formantCoefSmoothing);
      if (std::string(name) == "high sung vowel") {
        EXPECT_LT(driven.analysis.formantPowerAlpha,
                  static_cast<double>(driven.analysis.formantAlpha));
      }
      if (std::string(name) == "low sung vowel") {
        EXPECT_GT(driven.analysis.formantCoefSmoothing,
                  static_cast<double>(driven.analysis.formantCoefAlpha));
      }
    }
  }
}

// Digital silence after a voice: once the lattice's powers, cross terms and
// all-pass states are +0 the driver only decays the coefficients, and must
// leave what the per-sample analysis leaves, also where the silence holds a
// -0 (which leaves the state at -0), a host sample too small for a float, or
// a click; both run with subnormals flushed, as the driver's blocks do.
TEST_F(FormantAnalysisTest, DigitalSilenceOnALatticeAtRestEqualsThePerSampleAnalysis) {
  const std::vector<float> voiceSamples = voiceLike(9000);
  const std::vector<double> voice(voiceSamples.begin(), voiceSamples.end());
  const auto silenceAfter = [&voice](std::initializer_list<std::pair<size_t, double>> marks) {
    std::vector<double> input = voice;
    input.resize(voice.size() + 30000, 0.0);
    for (const auto& [at, value] : marks) input[voice.size() + at] = value;
    return input;
  };
  const std::vector<std::pair<const char*, std::vector<double>>> signals = {
      {"silence", silenceAfter({})},
      {"a -0 in the silence", silenceAfter({{12000, -0.0}})},
      {"a host sample below the smallest float", silenceAfter({{12000, 1e-300}})},
      {"a click in the silence", silenceAfter({{15000, 0.25}})},
  };
  constexpr uint32_t kBlock = 512;
  for (const auto& [name, input] : signals) {
    SCOPED_TRACE(name);
    CorrectionEngine driven, reference;
    fresh(driven);
    fresh(reference);
    std::vector<double> left(kBlock), right(kBlock);
    bool rested = false;
    for (size_t start = 0; start + kBlock <= input.size(); start += kBlock) {
      {
        const DenormalGuard guard;
        rested = rested || (formantAnalysisRests(driven, input.data() + start, kBlock) &&
                            driven.analysis.fsmoothCoef[0] != 0.0f);
      }
      processBlock(driven, input.data() + start, left.data(), right.data(), kBlock);
      const DenormalGuard guard;
      for (size_t i = start; i < start + kBlock; ++i) {
        const uint32_t writeIndex = reference.inWrite;
        const float sample = static_cast<float>(input[i]);
        reference.inBuf[writeIndex] = sample;
        trackRecentPeaks(reference, sample);
        const float residual = analyseFormants(reference, sample, writeIndex);
        ASSERT_EQ(bits(driven.whitenedBuf[writeIndex]), bits(residual)) << i;
        reference.inWrite = (writeIndex + 1) % reference.bufSize;
        if (reference.inWrite % hopSize(reference) == 0) {
          detectPitch(reference);
          updateFormantMargin(reference);
        }
      }
    }
    // The silence rested with coefficients still decaying.
    EXPECT_TRUE(rested);
    expectSameAnalysisState(driven, reference);
  }
}

// With no warp every all-pass section is a one-sample delay: the stage is the
// ordinary adaptive lattice on the first difference, written here in that form.
TEST_F(FormantAnalysisTest, ZeroWarpIsThePlainAdaptiveLattice) {
  engine.warpLambda = 0.0f;
  const double alpha = engine.analysis.formantPowerAlpha;
  const double alphaComplement =
      complementOf(static_cast<float>(engine.analysis.formantPowerAlpha));
  const uint32_t order = engine.formantOrder;
  std::vector<float> power(order), cross(order), coef(order), delayedB(order);
  float previous = 0.0f;
  const auto input = voiceLike(5000);
  for (size_t i = 0; i < input.size(); ++i) {
    float e = input[i] - previous;
    previous = input[i];
    float b = e;
    for (uint32_t k = 0; k < order; ++k) {
      const double ew = static_cast<double>(e);
      const float c = delayedB[k];
      delayedB[k] = b;
      power[k] =
          static_cast<float>(ew * ew * alphaComplement + static_cast<double>(power[k]) * alpha);
      cross[k] = static_cast<float>(ew * static_cast<double>(c) * alphaComplement +
                                    static_cast<double>(cross[k]) * alpha);
      const float raw =
          static_cast<float>(static_cast<double>(cross[k]) /
                             (static_cast<double>(power[k]) * engine.analysis.formantMargin +
                              engine.analysis.formantRegulariser));
      coef[k] = static_cast<float>(
          static_cast<double>(raw) *
              complementOf(static_cast<float>(engine.analysis.formantCoefSmoothing)) +
          static_cast<double>(coef[k]) * engine.analysis.formantCoefSmoothing);
      const double rw = static_cast<double>(coef[k]);
      b = static_cast<float>(static_cast<double>(c) - rw * ew);
      e = static_cast<float>(ew - rw * static_cast<double>(c));
    }
    const auto index = static_cast<uint32_t>(i % engine.bufSize);
    // Values, not bits: the warped form may give +0 where a delay gives -0.
    ASSERT_EQ(analyseFormants(engine, input[i], index), e) << i;
    for (uint32_t k = 0; k < order; ++k) ASSERT_EQ(engine.fcoefHistory[k][index], coef[k]) << i;
  }
}

TEST_F(FormantAnalysisTest, FirstSampleIsItsOwnDifference) {
  analyseFormants(engine, 0.3f, 0);
  EXPECT_EQ(engine.analysis.fbState[0], 0.3f);  // the backward signal entering stage 0 is e
  const double e = static_cast<double>(0.3f);
  EXPECT_EQ(engine.analysis.fsigPower[0],
            static_cast<float>(e * e * complementOf(engine.analysis.formantAlpha)));
  EXPECT_EQ(engine.analysis.fhpPrev, 0.3f);
}

TEST_F(FormantAnalysisTest, ConstantInputLeavesOnlyRingingThatDies) {
  const std::vector<float> input(3000, 0.5f);
  const auto out = analyse(engine, input);
  EXPECT_NE(out[0], 0.0f);
  EXPECT_NE(out[1], 0.0f);  // the all-pass sections still ring
  float earlyPeak = 0.0f;
  for (size_t i = 1; i < 100; ++i) earlyPeak = std::max(earlyPeak, std::fabs(out[i]));
  float laterPeak = 0.0f;
  for (size_t i = 400; i < 500; ++i) laterPeak = std::max(laterPeak, std::fabs(out[i]));
  EXPECT_LT(laterPeak, 1e-12f * earlyPeak);
  for (size_t i = 1500; i < input.size(); ++i) ASSERT_LT(std::fabs(out[i]), 1e-43f) << i;
}

TEST_F(FormantAnalysisTest, SilenceLeavesEverythingAtZero) {
  const auto out = analyse(engine, std::vector<float>(3000, 0.0f));
  for (float x : out) ASSERT_EQ(bits(x), 0u);
  CorrectionEngine untouched;
  fresh(untouched);
  expectSameAnalysisState(engine, untouched);
}

// Through the driver: switching off freezes the analysis; switching on resumes
// the first difference from the last sample seen while it was on.
TEST_F(FormantAnalysisTest, SwitchedOffFreezesAndResumesFromTheLastSampleSeen) {
  engine.paramMix = 0.0f;
  const auto voice = voiceLike(3 * 1024 + 1);
  std::vector<double> input(voice.begin(), voice.end());
  std::vector<double> out0(input.size()), out1(input.size());
  processBlock(engine, input.data(), out0.data(), out1.data(), 1024);
  const float lastSeen = voice[1023];
  ASSERT_EQ(engine.analysis.fhpPrev, lastSeen);

  CorrectionEngine frozen;
  fresh(frozen);
  for (uint32_t k = 0; k < engine.formantOrder; ++k) {
    frozen.analysis.fsigPower[k] = engine.analysis.fsigPower[k];
    frozen.analysis.fkCross[k] = engine.analysis.fkCross[k];
    frozen.analysis.fsmoothCoef[k] = engine.analysis.fsmoothCoef[k];
    frozen.analysis.fbState[k] = engine.analysis.fbState[k];
    frozen.analysis.fcState[k] = engine.analysis.fcState[k];
    std::copy_n(engine.fcoefHistory[k].get(), engine.bufSize, frozen.fcoefHistory[k].get());
  }
  frozen.analysis.fhpPrev = engine.analysis.fhpPrev;

  engine.paramFormantCorrection = 0;
  processBlock(engine, input.data() + 1024, out0.data(), out1.data(), 2048);
  expectSameAnalysisState(engine, frozen);

  engine.paramFormantCorrection = 1;
  processBlock(engine, input.data() + 3072, out0.data(), out1.data(), 1);
  completeFormantPipeline(engine);
  EXPECT_EQ(engine.analysis.fbState[0], voice[3072] - lastSeen);
}

// Input that overflows the power and cross terms, or that is not finite at all
// (the driver replaces such samples, a direct caller might not), must neither
// leave a non-finite value in the state nor produce one; after the bad stretch
// the residual comes back to what it would have been after silence.
TEST_F(FormantAnalysisTest, RecoversFromOverflowingAndNonFiniteInput) {
  constexpr float kMax = FLT_MAX;
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    size_t length;
    std::function<float(size_t)> sample;
    // Loud input that does not overflow is analysed as it comes: its smoothed
    // terms fade at 60 dB per 12.5 ms like any others, which from 1e20 takes
    // longer than the signal. Only finiteness is asked of it.
    bool forgottenWithinABuffer = true;
  };
  const std::vector<Case> cases = {
      {"one 1e30", 1, [](size_t) { return 1e30f; }},
      {"a run of 1e30", 300, [](size_t) { return 1e30f; }},
      {"alternating FLT_MAX", 300, [=](size_t i) { return i % 2 == 0 ? kMax : -kMax; }},
      {"a step to -FLT_MAX", 300, [=](size_t) { return -kMax; }},
      {"1e20 noise", 300, [](size_t i) { return (i * 7919 % 13 < 6 ? 1e20f : -1.3e20f); }, false},
      {"one NaN", 1, [=](size_t) { return kNan; }},
      {"a run of NaN", 300, [=](size_t) { return kNan; }},
      {"+Inf and -Inf", 2, [=](size_t i) { return i == 0 ? kInf : -kInf; }},
      {"subnormals", 300, [](size_t i) { return (i % 2 == 0 ? 1 : -1) * 1e-40f; }},
      {"1e-22 sine", 2000,
       [](size_t i) { return 1e-22f * std::sin(0.05f * static_cast<float>(i)); }},
  };
  const auto voice = test::breathyVoiceLike(32000);
  const size_t start = 3000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> bad = voice, quiet = voice;
    for (size_t i = 0; i < c.length; ++i) {
      bad[start + i] = c.sample(i);
      quiet[start + i] = 0.0f;
    }
    fresh(engine);
    const auto out = analyse(engine, bad);
    CorrectionEngine reference;
    fresh(reference);
    const auto expected = analyse(reference, quiet);

    for (size_t i = 0; i < out.size(); ++i) ASSERT_TRUE(std::isfinite(out[i])) << i;
    for (uint32_t k = 0; k < engine.formantOrder; ++k) {
      EXPECT_TRUE(std::isfinite(engine.analysis.fsigPower[k]) &&
                  std::isfinite(engine.analysis.fkCross[k]) &&
                  std::isfinite(engine.analysis.fsmoothCoef[k]) &&
                  std::isfinite(engine.analysis.fbState[k]) &&
                  std::isfinite(engine.analysis.fcState[k]));
      for (uint32_t i = 0; i < engine.bufSize; ++i) {
        ASSERT_TRUE(std::isfinite(engine.fcoefHistory[k][i])) << k << " " << i;
      }
    }
    if (!c.forgottenWithinABuffer) continue;
    // Within ten buffer lengths the stretch is forgotten to -70 dB: the
    // power and cross terms forget to -60 dB every 12.5 ms, the coefficients
    // every 200 ms.
    double peak = 0.0, deviation = 0.0;
    for (size_t i = start + c.length + 10 * engine.bufSize; i < out.size(); ++i) {
      peak = std::max(peak, std::fabs(static_cast<double>(expected[i])));
      deviation = std::max(deviation, std::fabs(static_cast<double>(out[i] - expected[i])));
    }
    EXPECT_LT(deviation, 3e-4 * peak);
  }
}

TEST_F(FormantAnalysisTest, AnOverflowingSampleStoresNoCoefficients) {
  analyse(engine, voiceLike(500));
  EXPECT_EQ(analyseFormants(engine, 1e30f, 500), 0.0f);
  for (uint32_t k = 0; k < engine.formantOrder; ++k) {
    EXPECT_EQ(engine.fcoefHistory[k][500], 0.0f) << k;
    EXPECT_EQ(engine.analysis.fsigPower[k], 0.0f) << k;
  }
  EXPECT_EQ(engine.analysis.fhpPrev, 1e30f);  // the first difference still starts from it
}

// The division of the coefficient estimate, taken through a reciprocal: equal
// to the double quotient rounded to single for every pair, including quotients
// a hair from halfway between two singles, where the plain product rounds the
// other way, and at the ends of the single range.
// The coefficient estimate's margin, its power smoothing and the coefficients'
// smoothing follow the pitch of voiced hops in hertz, whatever the reference,
// and reach the samples one hop after the hop that detected it; unvoiced hops
// and a new engine keep the plain estimate over 12.5 ms and the coefficients
// over 200 ms.
TEST(FormantMargin, FollowsThePitchOneHopLate) {
  CorrectionEngine engine;
  setupEngine(engine, kRate);
  EXPECT_EQ(engine.analysis.formantMargin, 1.0);
  EXPECT_EQ(engine.analysis.formantMarginNext, 1.0);
  EXPECT_EQ(engine.analysis.formantPowerAlpha, static_cast<double>(engine.analysis.formantAlpha));
  EXPECT_EQ(engine.analysis.formantCoefSmoothing,
            static_cast<double>(engine.analysis.formantCoefAlpha));
  // The smoothing factor that forgets to -60 dB within `seconds`, and 1 minus it.
  const auto alphaOver = [](double seconds) {
    const float exponent = static_cast<float>(1.0 / (seconds * kRate));
    return static_cast<float>(std::pow(static_cast<double>(0.001f), static_cast<double>(exponent)));
  };
  const struct {
    float refA;
    double hz;
    float confidence;
    double margin;
  } cases[] = {{440.0f, 80.0, 0.9f, 1.0},       {430.0f, 200.0, 0.9f, 1.0},
               {440.0f, 250.0, 0.7f, 1.0},      {440.0f, 353.5534, 0.9f, 1.075},
               {430.0f, 353.5534, 0.9f, 1.075}, {440.0f, 500.0, 0.9f, 1.15},
               {450.0f, 1200.0, 0.9f, 1.15},    {440.0f, 500.0, 0.69f, 1.0}};
  for (const auto& c : cases) {
    engine.refA = c.refA;
    engine.inPitch = static_cast<float>(12.0 * std::log2(c.hz / static_cast<double>(c.refA)));
    engine.confidence = c.confidence;
    const double before = engine.analysis.formantMarginNext;
    const double alphaBefore = engine.analysis.formantPowerAlphaNext;
    const double coefAlphaBefore = engine.analysis.formantCoefSmoothingNext;
    updateFormantMargin(engine);
    EXPECT_EQ(engine.analysis.formantMargin, before) << c.hz;
    EXPECT_EQ(engine.analysis.formantPowerAlpha, alphaBefore) << c.hz;
    EXPECT_EQ(engine.analysis.formantCoefSmoothing, coefAlphaBefore) << c.hz;
    // The level guard may lift the voice the margin now applies to further.
    EXPECT_EQ(engine.levelGainCeiling,
              before > 1.0 ? kHighVoiceLevelGainCeiling : kLevelGainCeiling)
        << c.hz;
    EXPECT_NEAR(engine.analysis.formantMarginNext, c.margin, 1e-5) << c.hz << " " << c.confidence;
    const bool voiced = c.confidence >= engine.voicedThreshold;
    const double window = voiced ? std::min(0.0125, kPowerWindowPeriods / c.hz) : 0.0125;
    const float alpha = alphaOver(window);
    EXPECT_NEAR(engine.analysis.formantPowerAlphaNext, static_cast<double>(alpha), 2e-7) << c.hz;
    EXPECT_EQ(engine.analysis.formantPowerAlphaComplementNext,
              complementOf(static_cast<float>(engine.analysis.formantPowerAlphaNext)));
    // Voices up to 250 Hz: over 800 ms; the others over 200 ms (the case at
    // 250 Hz itself may land on either side once the pitch is a float).
    if (std::abs(c.hz - 250.0) > 0.01) {
      const double coefWindow = voiced && c.hz < 250.0 ? 0.8 : 0.2;
      EXPECT_EQ(engine.analysis.formantCoefSmoothingNext,
                static_cast<double>(alphaOver(coefWindow)))
          << c.hz;
    }
    EXPECT_EQ(engine.analysis.formantCoefSmoothingComplementNext,
              complementOf(static_cast<float>(engine.analysis.formantCoefSmoothingNext)));
  }
}

// The estimate's regulariser scales with the square of the input's recent
// first-difference peak, so a quiet take is modelled as a loud one; it reaches
// the samples one hop after the hop that measured it, and silence keeps only
// the floor.
TEST(FormantRegulariser, FollowsTheRecentDifferencePeakOneHopLate) {
  for (const float step : {1.0f, 0.1f, 0.001f, 0.0f}) {
    SCOPED_TRACE(step);
    CorrectionEngine engine;
    setupEngine(engine, kRate);
    EXPECT_EQ(engine.analysis.formantRegulariser, kRegulariserFloor);
    trackRecentPeaks(engine, 0.0f);
    trackRecentPeaks(engine, step);
    trackRecentPeaks(engine, step);
    updateFormantMargin(engine);
    EXPECT_EQ(engine.analysis.formantRegulariser, kRegulariserFloor);
    const double peak = static_cast<double>(step);
    EXPECT_EQ(engine.analysis.formantRegulariserNext,
              kRegulariserShare * (peak * peak) + kRegulariserFloor);
    updateFormantMargin(engine);
    EXPECT_EQ(engine.analysis.formantRegulariser,
              kRegulariserShare * (peak * peak) + kRegulariserFloor);
  }
}

TEST(RoundedQuotient, EqualsTheDoubleQuotientRoundedToSingle) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const ::test::TestSeed seed(42);
  std::mt19937 random(seed.value());
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_real_distribution<double> decades(-45.0, 38.0);
  std::uniform_real_distribution<double> divisorDecades(-12.0, 38.0);
  const auto check = [](double n, double d) {
    const float expected = static_cast<float>(n / d);
    const float got = roundedQuotient(n, d, 1.0 / d);
    ASSERT_TRUE(bits(got) == bits(expected) || (std::isnan(got) && std::isnan(expected)))
        << std::hexfloat << n << " / " << d;
  };
  for (const bool flushDenormals : {false, true}) {
    std::optional<DenormalGuard> guard;
    if (flushDenormals) guard.emplace();
    int productRoundsOtherWay = 0;
    for (int i = 0; i < 200000; ++i) {
      const auto n =
          static_cast<double>(static_cast<float>(unit(random) * std::pow(10.0, decades(random))));
      check(n, std::pow(10.0, divisorDecades(random)) * (1.0 + unit(random) * 0.5));
      // A divisor that puts the quotient next to the midpoint of two singles.
      const auto f =
          static_cast<float>(std::fabs(unit(random)) * std::pow(10.0, unit(random) * 30.0));
      const double halfway =
          (static_cast<double>(f) +
           static_cast<double>(std::nextafter(f, std::numeric_limits<float>::infinity()))) /
          2.0;
      if (n == 0.0 || !std::isfinite(halfway)) continue;
      const double d = std::fabs(n / halfway);
      if (!(d >= 1e-12) || !std::isfinite(d)) continue;
      check(n, d);
      check(n, std::nextafter(d, 0.0));
      check(n, std::nextafter(d, kInf));
      productRoundsOtherWay +=
          static_cast<float>(n * (1.0 / d)) != static_cast<float>(n / d) ? 1 : 0;
    }
    EXPECT_GT(productRoundsOtherWay, 0);  // the halfway cases were reached
    for (const double n :
         {0.0, -0.0, 1e-45, -3e-39, 1e-30, 3.4e38, -3.4e38, kInf, -kInf, std::nan("")}) {
      for (const double d : {1e-12, 1e-6, 1.000001e-6, 1.0, 3e9, 1e30, 3.4e38, kInf}) check(n, d);
    }
  }
}

}  // namespace
}  // namespace tonequiver
