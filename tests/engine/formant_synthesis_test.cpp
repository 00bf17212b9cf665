// Formant synthesis and output mix: bit-exact agreement with the
// straightforward formulation, the warp coefficient, the exact inverse of the
// analysis, the warp moving a resonance, the fade, and recovery from
// non-finite values.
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
#include "fft/real_fft.h"
#include "formant_synthesis_reference.h"
#include "stages.h"
#include "sung_vowel.h"
#include "synthesis_lattice.h"
#include "test_seed.h"
#include "test_signals.h"

namespace tonequiver {
namespace {

constexpr uint32_t kRate = 44100;

uint32_t bits(float x) {
  return std::bit_cast<uint32_t>(x);
}
uint64_t bits(double x) {
  return std::bit_cast<uint64_t>(x);
}

// Bit for bit.
void expectSameSynthesisState(const CorrectionEngine& a, const CorrectionEngine& b) {
  for (uint32_t k = 0; k < a.formantOrder; ++k) {
    EXPECT_EQ(bits(a.synthesis.frbState[k]), bits(b.synthesis.frbState[k])) << k;
    EXPECT_EQ(bits(a.synthesis.frcState[k]), bits(b.synthesis.frcState[k])) << k;
  }
  EXPECT_EQ(bits(a.synthesis.flpState), bits(b.synthesis.flpState));
  EXPECT_EQ(bits(a.synthesis.formantMute), bits(b.synthesis.formantMute));
}

using test::voiceLike;

// White noise through a two-pole resonator: a stationary signal with one
// formant at `centre` Hz.
std::vector<float> resonance(size_t length, double centre, double bandwidth) {
  std::mt19937 random(::test::seedFromEnvironment(99));
  std::normal_distribution<double> noise(0.0, 0.05);
  const double radius = std::exp(-M_PI * bandwidth / kRate);
  const double a1 = 2.0 * radius * std::cos(2.0 * M_PI * centre / kRate);
  const double a2 = -radius * radius;
  std::vector<float> signal(length);
  double y1 = 0.0, y2 = 0.0;
  for (size_t i = 0; i < length; ++i) {
    const double y = noise(random) + a1 * y1 + a2 * y2;
    y2 = y1;
    y1 = y;
    signal[i] = static_cast<float>(y);
  }
  return signal;
}

class FormantSynthesisTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh(engine); }
  static void fresh(CorrectionEngine& en, float warp = 0.0f) {
    setupEngine(en, kRate);
    en.paramFormantWarp = warp;
    prepareFormantSynthesis(en);
  }
  // Analysis, then synthesis on the coefficients of `delay` samples earlier,
  // fed with the residual of that sample: with no pitch change in between.
  static std::vector<float> analyseThenSynthesise(CorrectionEngine& en,
                                                  const std::vector<float>& input, uint32_t delay) {
    std::vector<float> residual(input.size()), out(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
      const auto writeIndex = static_cast<uint32_t>(i % en.bufSize);
      residual[i] = analyseFormants(en, input[i], writeIndex);
      const float shifted = i >= delay ? residual[i - delay] : 0.0f;
      out[i] = synthesiseFormants(en, shifted, (writeIndex + en.bufSize - delay) % en.bufSize);
    }
    return out;
  }
  CorrectionEngine engine;
};

// Setup's order of 7, which the synthesis runs written out stage by stage,
// and another order, which it runs through its general loop.
TEST_F(FormantSynthesisTest, MatchesTheStraightforwardFormulationBitForBit) {
  const auto voice = voiceLike(7000);
  const auto formant = resonance(7000, 700.0, 120.0);
  for (const uint32_t order : {7u, 4u}) {
    for (const bool flushDenormals : {false, true}) {
      for (const float warp : {0.0f, 1.0f, -1.0f, 0.37f, -0.81f}) {
        for (const auto* input : {&voice, &formant}) {
          SCOPED_TRACE("order " + std::to_string(order) + ", warp " + std::to_string(warp) +
                       (flushDenormals ? ", flushed" : ""));
          CorrectionEngine reference;
          fresh(reference, warp);
          fresh(engine, warp);
          engine.formantOrder = reference.formantOrder = order;
          // A fade from the start, and excitation levels from 1e-30 to 1e4.
          engine.synthesis.formantMute = reference.synthesis.formantMute = 0.0f;
          std::optional<DenormalGuard> guard;
          if (flushDenormals) guard.emplace();
          std::vector<float> residual(input->size());
          for (size_t i = 0; i < input->size(); ++i) {
            const auto writeIndex = static_cast<uint32_t>(i % engine.bufSize);
            residual[i] = analyseFormants(engine, (*input)[i], writeIndex);
            ASSERT_EQ(bits(analyseFormants(reference, (*input)[i], writeIndex)), bits(residual[i]));
            const double level = std::pow(10.0, static_cast<double>((i / 800) % 9) * 4.0 - 30.0);
            const float shifted =
                i >= 1000 ? static_cast<float>(level * static_cast<double>(residual[i - 1000]))
                          : 0.0f;
            const uint32_t j = (writeIndex + 3) % engine.bufSize;
            const float expected = straightforwardSynthesis(reference, shifted, j);
            ASSERT_TRUE(std::isfinite(expected)) << i;
            ASSERT_EQ(bits(synthesiseFormants(engine, shifted, j)), bits(expected)) << i;
          }
          guard.reset();
          expectSameSynthesisState(engine, reference);
        }
      }
    }
  }
}

TEST_F(FormantSynthesisTest, WarpCoefficient) {
  for (const uint32_t rate : {22050u, 44100u, 48000u, 96000u, 192000u}) {
    setupEngine(engine, rate);
    engine.paramFormantWarp = 0.0f;
    prepareFormantSynthesis(engine);
    EXPECT_EQ(bits(engine.synthesis.synthLambda), bits(engine.warpLambda)) << rate;
  }
  setupEngine(engine, kRate);
  engine.paramFormantWarp = 1.0f;
  prepareFormantSynthesis(engine);
  EXPECT_NEAR(engine.synthesis.synthLambda, -0.672115, 5e-6);
  engine.paramFormantWarp = -1.0f;
  prepareFormantSynthesis(engine);
  EXPECT_NEAR(engine.synthesis.synthLambda, -0.821419, 5e-6);
  // The low-frequency slope of the warping moves by 2^(warp/2).
  const double l = static_cast<double>(engine.warpLambda);
  for (const float warp : {-1.0f, -0.3f, 0.5f, 1.0f}) {
    engine.paramFormantWarp = warp;
    prepareFormantSynthesis(engine);
    const double ls = static_cast<double>(engine.synthesis.synthLambda);
    EXPECT_NEAR((1 + ls) / (1 - ls) / ((1 + l) / (1 - l)),
                std::exp2(static_cast<double>(warp) / 2.0), 2e-5)
        << warp;
  }
}

// With a zero column G(v) = -v: den = 2 and v = s exactly, so the output is
// the shifted sample through the de-emphasis integrator alone.
TEST_F(FormantSynthesisTest, ZeroCoefficientsPassTheSampleToTheIntegrator) {
  engine.paramFormantWarp = 0.6f;
  prepareFormantSynthesis(engine);
  const ::test::TestSeed seed(7);
  std::mt19937 random(seed.value());
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  float integrated = 0.0f;
  for (uint32_t i = 0; i < 3000; ++i) {
    const float s = unit(random);
    integrated =
        static_cast<float>(static_cast<double>(s) + static_cast<double>(engine.synthesis.flpAlpha) *
                                                        static_cast<double>(integrated));
    ASSERT_EQ(bits(synthesiseFormants(engine, s, i % engine.bufSize)), bits(integrated)) << i;
    ASSERT_EQ(bits(engine.synthesis.frbState[0]), bits(static_cast<double>(s)))
        << i;  // v enters the first stage
  }
}

// A lattice at rest (a state of +0 and a shifted sample of +0) on columns
// that are not zero: a decaying column, one that turns 1 − T1 negative, one
// with a singular denominator, one beyond any voice's coefficients; with the
// integrator at +0, −0, a normal value of either sign or a tiny one, the fade
// closed or open, and a state of −0 beside it. Output and state bit for bit.
TEST_F(FormantSynthesisTest, ALatticeAtRestMatchesTheStraightforwardFormulation) {
  const std::vector<std::vector<float>> columns = {
      {0.4f, -0.2f, 1e-20f, -3e-30f, 0.0f, -0.0f, 0.1f},
      {-1.9f, 1.7f, -0.8f, 0.9f, -1.5f, 1.2f, -0.6f},
      {-2.0f},
      {3e30f, -2e25f, 1e37f, -1e38f},
  };
  const float integrators[] = {0.0f, -0.0f, 0.3f, -2.5e-3f, 1.2e-38f, -1.2e-38f};
  for (const float warp : {0.0f, -0.9f, 0.75f}) {
    for (size_t c = 0; c < columns.size(); ++c) {
      for (const float integrator : integrators) {
        for (const float mute : {0.3f, 0.8f, 1.0f}) {
          for (const bool negativeZeroState : {false, true}) {
            SCOPED_TRACE("warp " + std::to_string(warp) + ", column " + std::to_string(c) +
                         ", integrator " + std::to_string(integrator) + ", mute " +
                         std::to_string(mute) + (negativeZeroState ? ", state -0" : ""));
            CorrectionEngine reference;
            fresh(reference, warp);
            fresh(engine, warp);
            if (c == 2) engine.synthesis.synthLambda = reference.synthesis.synthLambda = -0.5f;
            for (CorrectionEngine* en : {&engine, &reference}) {
              for (uint32_t k = 0; k < columns[c].size(); ++k) {
                en->fcoefHistory[k][9] = columns[c][k];
              }
              en->synthesis.flpState = integrator;
              en->synthesis.formantMute = mute;
              if (negativeZeroState) en->synthesis.frcState[1] = -0.0;
            }
            const DenormalGuard guard;
            for (int sample = 0; sample < 3; ++sample) {
              const float expected = straightforwardSynthesis(reference, 0.0f, 9);
              ASSERT_EQ(bits(synthesiseFormants(engine, 0.0f, 9)), bits(expected)) << sample;
              expectSameSynthesisState(engine, reference);
            }
          }
        }
      }
    }
  }
}

TEST_F(FormantSynthesisTest, ZeroDenominatorGivesZeroAndStillUpdates) {
  // One stage with r·λ = 1 on a zero state: the response sum T1 = 1, so 1 − T1 = 0.
  engine.synthesis.synthLambda = -0.5f;
  engine.fcoefHistory[0][5] = -2.0f;
  engine.synthesis.flpState = 0.25f;
  const float out = synthesiseFormants(engine, 0.75f, 5);
  EXPECT_EQ(out, static_cast<float>(static_cast<double>(engine.synthesis.flpAlpha) * 0.25));
  EXPECT_EQ(bits(engine.synthesis.frbState[0]), 0u);  // the state was updated with v = 0
  EXPECT_EQ(engine.synthesis.frcState[0], 0.0);
}

// Switching on after an off sample (which sets the fade state to 0): silent
// while the state is at most 0.5, then the gain 1 - 2·0.001^(n/rate).
TEST_F(FormantSynthesisTest, FadeAfterSwitchingOn) {
  engine.synthesis.formantMute = 0.0f;
  float integrated = 0.0f;
  size_t silent = 0;
  for (uint32_t n = 0; n < kRate; ++n) {
    const float s = n % 2 == 0 ? 0.01f : 0.02f;
    integrated =
        static_cast<float>(static_cast<double>(s) + static_cast<double>(engine.synthesis.flpAlpha) *
                                                        static_cast<double>(integrated));
    const float out = synthesiseFormants(engine, s, n % engine.bufSize);
    if (out == 0.0f) {
      ASSERT_EQ(silent, n);
      ++silent;
      continue;
    }
    // μ is rounded to single (within 3e-8) and every update rounds; the state
    // contracts by μ per sample, so both errors stay below 3e-4 of the gain.
    const double gain = static_cast<double>(out) / static_cast<double>(integrated);
    ASSERT_NEAR(gain, 1.0 - 2.0 * std::pow(0.001, n / static_cast<double>(kRate)), 6e-4) << n;
  }
  EXPECT_EQ(silent, 4425u);
}

// Analysis and synthesis on the same coefficients with no pitch change give
// back the input, up to the integrator's leak: the first difference and the
// leaky integrator together make a gentle high-pass.
TEST_F(FormantSynthesisTest, AtZeroWarpAnalysisThenSynthesisRestoresTheInput) {
  const auto input = test::breathyVoiceLike(8000);
  for (const uint32_t delay : {0u, 3u}) {
    fresh(engine);
    const auto out = analyseThenSynthesise(engine, input, delay);
    double expected = 0.0, worst = 0.0, peak = 0.0;
    for (size_t i = delay; i < input.size(); ++i) {
      const double previous = i > delay ? static_cast<double>(input[i - delay - 1]) : 0.0;
      expected = static_cast<double>(input[i - delay]) - previous +
                 static_cast<double>(engine.synthesis.flpAlpha) * expected;
      worst = std::max(worst, std::fabs(static_cast<double>(out[i]) - expected));
      peak = std::max(peak, std::fabs(expected));
    }
    EXPECT_LT(worst, 1e-4 * peak) << delay;
  }
}

// Peak of the smoothed power spectrum of the signal's second half, in Hz.
double formantPeak(const std::vector<float>& signal) {
  constexpr int32_t kSize = 4096;
  RealFft fft(kSize);
  std::vector<float> frame(kSize), re(kSize / 2 + 1), im(kSize / 2 + 1);
  std::vector<double> power(kSize / 2 + 1, 0.0);
  for (size_t start = signal.size() / 2; start + kSize <= signal.size(); start += kSize / 2) {
    for (int32_t i = 0; i < kSize; ++i) {
      const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / kSize);
      frame[i] = static_cast<float>(window * static_cast<double>(signal[start + i]));
    }
    fft.forward(frame.data(), re.data(), im.data());
    for (int32_t k = 0; k <= kSize / 2; ++k) {
      const double x = static_cast<double>(re[k]), y = static_cast<double>(im[k]);
      power[k] += x * x + y * y;
    }
  }
  const double binHz = static_cast<double>(kRate) / kSize;
  const int32_t half = static_cast<int32_t>(60.0 / binHz);  // smooth over ±60 Hz
  double best = 0.0, bestHz = 0.0;
  for (int32_t k = static_cast<int32_t>(300.0 / binHz); k < static_cast<int32_t>(3000.0 / binHz);
       ++k) {
    double sum = 0.0;
    for (int32_t m = k - half; m <= k + half; ++m) sum += power[m];
    if (sum > best) {
      best = sum;
      bestHz = k * binHz;
    }
  }
  return bestHz;
}

TEST_F(FormantSynthesisTest, WarpMovesAResonance) {
  // The noise that excites the resonance moves its measured peak by up to
  // two bins of the measuring transform (11 Hz each) from seed to seed.
  const auto input = resonance(44100, 1000.0, 80.0);
  ASSERT_NEAR(formantPeak(input), 1000.0, 25.0);
  const struct {
    float warp;
    double low, high;
  } cases[] = {{0.0f, 975.0, 1025.0}, {1.0f, 1330.0, 1500.0}, {-1.0f, 660.0, 750.0}};
  for (const auto& c : cases) {
    fresh(engine, c.warp);
    const double peak = formantPeak(analyseThenSynthesise(engine, input, 3));
    EXPECT_GE(peak, c.low) << c.warp;
    EXPECT_LE(peak, c.high) << c.warp;
  }
}

// A non-finite shifted sample, or one whose double overflows the lattice or the
// integrator, must not stay in the state: once the bad stretch is over the
// synthesis runs on exactly as from its setup state. Alternating full-scale
// samples keep the integrator within range and the double lattice carries
// them: the output stays finite, and what is left to decay is the guards'.
TEST_F(FormantSynthesisTest, RecoversFromNonFiniteAndOverflowingSamples) {
  constexpr float kMax = FLT_MAX;
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const struct {
    const char* name;
    size_t length;
    std::function<float(size_t)> sample;
    bool clears;
  } cases[] = {
      {"one NaN", 1, [=](size_t) { return kNan; }, true},
      {"a run of NaN", 300, [=](size_t) { return kNan; }, true},
      {"+Inf and -Inf", 2, [=](size_t i) { return i == 0 ? kInf : -kInf; }, true},
      {"alternating FLT_MAX", 300, [=](size_t i) { return i % 2 == 0 ? kMax : -kMax; }, false},
      {"FLT_MAX", 300, [=](size_t) { return kMax; }, true},
  };
  const auto input = voiceLike(8000);
  const size_t start = 4000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh(engine);
    CorrectionEngine reference;
    fresh(reference);
    for (size_t i = 0; i < input.size(); ++i) {
      const auto writeIndex = static_cast<uint32_t>(i % engine.bufSize);
      const float residual = analyseFormants(engine, input[i], writeIndex);
      analyseFormants(reference, input[i], writeIndex);
      const bool bad = i >= start && i < start + c.length;
      const uint32_t j = (writeIndex + 3) % engine.bufSize;
      const float out = synthesiseFormants(engine, bad ? c.sample(i - start) : residual, j);
      ASSERT_TRUE(std::isfinite(out)) << i;
      const float expected = synthesiseFormants(reference, residual, j);
      if (!c.clears) continue;
      if (i >= start + c.length) {
        ASSERT_EQ(bits(out), bits(expected)) << i;
      }
      if (i + 1 == start + c.length) {
        for (uint32_t k = 0; k < engine.formantOrder; ++k) {
          reference.synthesis.frbState[k] = reference.synthesis.frcState[k] = 0.0;
        }
        reference.synthesis.flpState = 0.0f;
        expectSameSynthesisState(engine, reference);
      }
    }
  }
}

TEST_F(FormantSynthesisTest, LoudSamplesThatOverflowTheIntegratorStayFinite) {
  for (uint32_t i = 0; i < 3000; ++i) {
    ASSERT_TRUE(std::isfinite(synthesiseFormants(engine, 1e36f, i % engine.bufSize))) << i;
    ASSERT_TRUE(std::isfinite(engine.synthesis.flpState));
  }
}

// While the lattice is damped after a runaway, each sample multiplies the
// synthesis state by single(0.996), in double, with and without
// flush-to-zero.
TEST_F(FormantSynthesisTest, DampingScalesTheState) {
  const double values[] = {1.0, -0.1, 3.7e-20, DBL_MIN, -DBL_MIN, 1e300, 0.0};
  constexpr uint32_t kStages = std::size(values);
  const double factor = static_cast<double>(0.996f);
  for (const bool flushDenormals : {false, true}) {
    SCOPED_TRACE(flushDenormals ? "flushed" : "IEEE");
    fresh(engine);
    ASSERT_LE(kStages, engine.formantOrder);
    engine.formantOrder = kStages;
    std::optional<DenormalGuard> guard;
    if (flushDenormals) guard.emplace();
    for (uint32_t k = 0; k < kStages; ++k) {
      engine.synthesis.frbState[k] = values[k];
      engine.synthesis.frcState[k] = -values[kStages - 1 - k];
    }
    // A v too small to count as running away against a silent input.
    engine.synthesis.synthesisV = 3e-6;
    engine.guards.synthesisDampedSamples = 3;
    for (int sample = 0; sample < 3; ++sample) {
      double in[kStages], out[kStages];
      for (uint32_t k = 0; k < kStages; ++k) {
        in[k] = engine.synthesis.frbState[k] * factor;
        out[k] = engine.synthesis.frcState[k] * factor;
      }
      ASSERT_EQ(guardFormantSynthesis(engine, 0.0f, 0.0f), 0.0f);
      ASSERT_EQ(engine.guards.synthesisRestarts, 0u);
      for (uint32_t k = 0; k < kStages; ++k) {
        EXPECT_EQ(bits(engine.synthesis.frbState[k]), bits(in[k])) << sample << ", " << k;
        EXPECT_EQ(bits(engine.synthesis.frcState[k]), bits(out[k])) << sample << ", " << k;
      }
    }
    EXPECT_EQ(engine.guards.synthesisDampedSamples, 0u);
  }
}

// Passes run ahead at a block's end for the next block's first sample are run
// again when "Formant warp" moves in between: the sample must come out as
// though nothing had been run ahead.
TEST_F(FormantSynthesisTest, PassesRunAheadFollowAWarpChangedBetweenBlocks) {
  const auto input = resonance(4000, 700.0, 120.0);
  CorrectionEngine reference;
  fresh(reference, 0.5f);
  fresh(engine, 0.5f);
  for (size_t i = 0; i < input.size(); ++i) {
    const auto writeIndex = static_cast<uint32_t>(i % engine.bufSize);
    const float residual = analyseFormants(engine, input[i], writeIndex);
    ASSERT_EQ(bits(analyseFormants(reference, input[i], writeIndex)), bits(residual));
    if (i % 1000 == 999) {
      const float warp = i % 2000 == 999 ? -0.3f : 0.5f;
      engine.paramFormantWarp = reference.paramFormantWarp = warp;
      prepareFormantSynthesis(engine);
      prepareFormantSynthesis(reference);
    }
    const uint32_t j = (writeIndex + engine.bufSize - 1) % engine.bufSize;
    ASSERT_EQ(bits(synthesiseFormantsInBlock(engine, residual, j, true)),
              bits(synthesiseFormants(reference, residual, j)))
        << i;
  }
  expectSameSynthesisState(engine, reference);
}

// Through the block driver, as the plug-in runs.
struct Stream {
  std::vector<double> left, right;
};

Stream runDriver(CorrectionEngine& en, const std::vector<double>& input, size_t blockSize = 512) {
  Stream out{std::vector<double>(input.size()), std::vector<double>(input.size())};
  for (size_t start = 0; start < input.size(); start += blockSize) {
    const auto frames = static_cast<uint32_t>(std::min(blockSize, input.size() - start));
    processBlock(en, input.data() + start, out.left.data() + start, out.right.data() + start,
                 frames);
  }
  return out;
}

using test::widened;

// The passes a block's last sample runs ahead are for the sample after it; a
// block with the correction off moves past that sample, and the passes must
// not outlive it into the next corrected block.
TEST_F(FormantSynthesisTest, ABlockWithTheCorrectionOffLeavesNoPassesRunAhead) {
  // Three buffers in, the shifter's output is the voice, no longer silence.
  constexpr size_t kOff = 24;
  const auto input = widened(voiceLike((kOff + 2) * 512));
  std::vector<double> left(512), right(512);
  for (size_t block = 0; block < kOff + 2; ++block) {
    engine.paramFormantCorrection = block == kOff ? 0 : 1;
    processBlock(engine, input.data() + block * 512, left.data(), right.data(), 512);
    if (block + 1 >= kOff) {
      EXPECT_EQ(engine.synthesis.synthesisPassesReady, block != kOff) << block;
    }
  }
}

// Switching the correction on silences the processed part for 4425 samples and
// then fades it in; the dry part of the mix is not faded. (A shift keeps the
// pitch ratio away from 1, where the output would be the dry voice.)
TEST_F(FormantSynthesisTest, SwitchingOnFadesTheProcessedPartIn) {
  const auto input = widened(voiceLike(6 * 4096));
  for (const float mix : {1.0f, 0.5f}) {
    CorrectionEngine en;
    fresh(en);
    en.paramMix = mix;
    en.paramShift = 1.0f;
    std::vector<double> left(input.size()), right(input.size());
    en.paramFormantCorrection = 0;
    processBlock(en, input.data(), left.data(), right.data(), 4096);
    en.paramFormantCorrection = 1;
    for (size_t start = 4096; start < input.size(); start += 4096) {
      processBlock(en, input.data() + start, left.data() + start, right.data() + start, 4096);
    }
    const size_t delay = en.bufSize - 1;
    const double dry = 1.0 - static_cast<double>(mix);
    for (size_t i = 4096; i < 4096 + 4425; ++i) {
      ASSERT_EQ(right[i], dry * static_cast<double>(static_cast<float>(input[i - delay]))) << i;
      ASSERT_EQ(left[i], right[i]);
    }
    // Then the processed part's gain rises: 0.9 after 0.434 s.
    const auto processedPeak = [&](size_t from, size_t to) {
      double peak = 0.0;
      for (size_t i = from; i < to; ++i) {
        peak = std::max(
            peak,
            std::fabs(right[i] - dry * static_cast<double>(static_cast<float>(input[i - delay]))));
      }
      return peak;
    };
    const double early = processedPeak(4096 + 4425, 4096 + 5425);
    const double late = processedPeak(4096 + 19000, 4096 + 20000);
    EXPECT_GT(early, 0.0) << mix;
    EXPECT_GT(late, 2.0 * early) << mix;
  }
}

// Bad input through the driver: the output is finite during and after, and
// three buffer lengths after the stretch (once it has left the output and the
// span of input the synthesis guards remember) it is the voice again at its
// usual level. The driver takes non-finite samples and
// (with subnormals flushed) subnormal ones as silence, so those runs equal a
// run with silence in the stretch; input that overflows the lattice leaves the
// pitch tracker's phases where it moved them, so only the level is compared.
TEST_F(FormantSynthesisTest, BadInputThroughTheDriver) {
  constexpr double kMax = static_cast<double>(FLT_MAX);
  const struct {
    const char* name;
    size_t length;
    std::function<double(size_t)> sample;
    bool takenAsSilence;
  } cases[] = {
      {"one NaN", 1, [](size_t) { return std::nan(""); }, true},
      {"a run of NaN", 300, [](size_t) { return std::nan(""); }, true},
      {"+Inf, -Inf", 2, [](size_t i) { return i == 0 ? INFINITY : -INFINITY; }, true},
      {"subnormals", 300, [](size_t i) { return (i % 2 == 0 ? 1 : -1) * 1e-40; }, true},
      {"1e30", 300, [](size_t) { return 1e30; }, false},
      {"alternating FLT_MAX", 300, [=](size_t i) { return i % 2 == 0 ? kMax : -kMax; }, false},
      {"1e-22 sine", 4000, [](size_t i) { return 1e-22 * std::sin(0.05 * static_cast<double>(i)); },
       false},
  };
  const auto voice = widened(voiceLike(20480));
  const size_t start = 8192;
  for (const int formant : {1, 0}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (formant ? ", formant correction on" : ", off"));
      auto bad = voice, quiet = voice;
      for (size_t i = 0; i < c.length; ++i) {
        bad[start + i] = c.sample(i);
        quiet[start + i] = 0.0;
      }
      CorrectionEngine en, reference;
      fresh(en);
      fresh(reference);
      en.paramFormantCorrection = reference.paramFormantCorrection = formant;
      const auto out = runDriver(en, bad);
      const auto expected = runDriver(reference, quiet);
      for (size_t i = 0; i < out.right.size(); ++i) {
        ASSERT_TRUE(std::isfinite(out.right[i])) << i;
      }
      const size_t recovered = start + c.length + 3 * en.bufSize;
      if (c.takenAsSilence) {
        for (size_t i = 0; i < out.right.size(); ++i) ASSERT_EQ(out.right[i], expected.right[i]);
        continue;
      }
      double peak = 0.0, expectedPeak = 0.0;
      for (size_t i = recovered; i < out.right.size(); ++i) {
        peak = std::max(peak, std::fabs(out.right[i]));
        expectedPeak = std::max(expectedPeak, std::fabs(expected.right[i]));
      }
      EXPECT_GT(peak, 0.7 * expectedPeak);
      EXPECT_LT(peak, 1.4 * expectedPeak);
    }
  }
}

// A sung "oh" a little below D4 (286.6 Hz, with a 22-cent vibrato): a
// band-limited sawtooth through four two-pole resonators (570, 840, 2410 and
// 3400 Hz, bandwidths 70 to 250 Hz). The coefficients follow the voice within
// each period, and on such narrow formants that variation pumps a mode of the
// exact inverse lattice although each frozen lattice is stable.
std::vector<double> sungOh(size_t length) {
  testutil::SungVowel oh;
  oh.rate = kRate;
  oh.hz = 286.6;
  oh.vibratoCents = 22.0;
  oh.seconds = static_cast<double>(length) / kRate;
  oh.peak = 0.4;
  oh.fades = false;
  oh.formants = {{570.0, 70.0}, {840.0, 80.0}, {2410.0, 120.0}, {3400.0, 250.0}};
  return testutil::sungVowel(oh);
}

// Unguarded, the output passes +100 dB within a second. Guarded, the runaway
// is caught while still short of +20 dB, and afterwards the output keeps to
// the input's level.
TEST_F(FormantSynthesisTest, ASungVowelDoesNotRunAway) {
  const auto input = sungOh(2 * kRate);
  const auto out = runDriver(engine, input);
  const size_t delay = engine.bufSize - 1;
  const auto peak = [](const std::vector<double>& signal, size_t from, size_t to) {
    double result = 0.0;
    for (size_t i = from; i < to; ++i) result = std::max(result, std::fabs(signal[i]));
    return result;
  };
  const double inPeak = peak(input, 0, input.size());
  EXPECT_LT(peak(out.right, 0, out.right.size()), 10.0 * inPeak);
  // The second second, against the input it lines up with.
  double inPower = 0.0, outPower = 0.0;
  for (size_t i = kRate; i < input.size(); ++i) {
    inPower += input[i - delay] * input[i - delay];
    outPower += out.right[i] * out.right[i];
  }
  EXPECT_LT(peak(out.right, kRate, out.right.size()), 2.0 * inPeak);
  EXPECT_LT(outPower, 2.0 * inPower);
  EXPECT_GT(outPower, 0.5 * inPower);
}

// A harmonic voice with pitch correction, a shift an octave either way and
// either warp extreme must never make a guard restart the synthesis.
TEST_F(FormantSynthesisTest, TheGuardLeavesAVoiceAlone) {
  const auto input = widened(voiceLike(2 * kRate));
  const struct {
    float strength, shift, warp;
  } cases[] = {{0.0f, 0.0f, 0.0f},   {1.0f, 0.0f, 1.0f},   {1.0f, 0.0f, -1.0f},
               {0.0f, 12.0f, 0.0f},  {0.0f, -12.0f, 0.0f}, {1.0f, -12.0f, -1.0f},
               {1.0f, -12.0f, 1.0f}, {1.0f, 12.0f, -1.0f}};
  const int32_t cMajor[12] = {0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0};
  for (const auto& c : cases) {
    CorrectionEngine en;
    fresh(en, c.warp);
    en.paramStrength = c.strength;
    en.paramShift = c.shift;
    if (c.strength > 0.0f) std::copy(std::begin(cMajor), std::end(cMajor), en.paramNotes);
    runDriver(en, input);
    EXPECT_EQ(en.guards.synthesisRestarts, 0u)
        << "strength " << c.strength << ", shift " << c.shift << ", warp " << c.warp;
  }
}

// Switching the correction off and on again mid-phrase: the grains captured
// while it was off hold the raw voice, and the synthesis puts the envelope onto
// them a second time while the fade is still closed. That is loud but no
// runaway, and must not leave the lattice damped once the fade opens.
TEST_F(FormantSynthesisTest, SwitchingBackOnMidPhraseIsNoRunaway) {
  const auto input = widened(voiceLike(kRate));
  CorrectionEngine en;
  fresh(en);
  const size_t block = 500;
  std::vector<double> left(block), right(block);
  for (size_t start = 0; start < input.size(); start += block) {
    en.paramFormantCorrection = start == 4000 ? 0 : 1;
    const auto frames = static_cast<uint32_t>(std::min(block, input.size() - start));
    processBlock(en, input.data() + start, left.data(), right.data(), frames);
    ASSERT_EQ(en.guards.synthesisDampedSamples, 0u) << start;
  }
}

// A glitch heard with the correction on, then the correction switched off for
// a while and on again: the synthesis state frozen since the glitch must not
// come back with it. The guards keep tracking the input while the correction
// is off, so the first corrected sample after switching on restarts a
// synthesis that runs away from the voice.
TEST_F(FormantSynthesisTest, SwitchingBackOnAfterAGlitchBringsNothingOfIt) {
  auto input = widened(voiceLike(3 * kRate));
  for (size_t i = kRate; i < kRate + kRate / 10; ++i) input[i] = i % 2 == 0 ? 1e19 : -3e18;
  CorrectionEngine en;
  fresh(en);
  const size_t block = 512;
  std::vector<double> left(block), right(block), out(input.size());
  for (size_t start = 0; start < input.size(); start += block) {
    en.paramFormantCorrection = start >= kRate + kRate / 10 && start < 2 * kRate ? 0 : 1;
    const auto frames = static_cast<uint32_t>(std::min(block, input.size() - start));
    processBlock(en, input.data() + start, left.data(), right.data(), frames);
    std::copy_n(right.begin(), frames, out.begin() + static_cast<long>(start));
  }
  for (size_t i = 2 * kRate; i < out.size(); ++i) {
    ASSERT_LT(std::fabs(out[i]), 8.0 * 0.3 * 2.93) << i;  // 8 times the voice's peak
  }
}

}  // namespace
}  // namespace tonequiver
