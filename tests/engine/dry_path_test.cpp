// Where nothing is corrected the voice passes unchanged, delayed by the
// reported latency; the dry part of "Mix" has that same delay; and moving
// between the dry voice and the corrected one makes no click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "block_driver.h"
#include "correction_engine.h"
#include "fft/real_fft.h"
#include "sung_vowel.h"
#include "test_seed.h"

namespace tonequiver {
namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kBlock = 500;  // not a divisor of the hop

// Three notes of an "ah" with vibrato, one a glide, sung off the scale.
std::vector<double> sungPhrase() {
  std::vector<double> phrase;
  const struct { double hz, cents; } notes[] = {{220.0, 30.0}, {293.66, -40.0}, {164.81, 45.0}};
  for (const auto& note : notes) {
    testutil::SungVowel vowel;
    vowel.hz = note.hz;
    vowel.cents = note.cents;
    vowel.seconds = 1.0;
    vowel.formants = {{750.0, 60.0}, {1150.0, 70.0}, {2600.0, 90.0}};
    const std::vector<double> sung = testutil::sungVowel(vowel);
    phrase.insert(phrase.end(), sung.begin(), sung.end());
  }
  return phrase;
}

// The settings of one stretch of a run, from `from` on.
struct Stretch {
  size_t from;
  float strength;  // with every note "snap" when above 0
  int32_t formantCorrection;
};

std::vector<double> process(const std::vector<double>& input, const std::vector<Stretch>& plan,
                            float mix = 1.0f) {
  CorrectionEngine engine;
  setupEngine(engine, kRate);
  engine.paramMix = mix;
  std::vector<double> left(input.size()), right(input.size());
  size_t next = 0;
  for (size_t start = 0; start < input.size(); start += kBlock) {
    while (next < plan.size() && plan[next].from <= start) {
      engine.paramStrength = plan[next].strength;
      for (int32_t& note : engine.paramNotes) note = plan[next].strength > 0.0f ? 1 : 0;
      engine.paramFormantCorrection = plan[next].formantCorrection;
      ++next;
    }
    const auto count = static_cast<uint32_t>(std::min<size_t>(kBlock, input.size() - start));
    processBlock(engine, input.data() + start, left.data() + start, right.data() + start, count);
  }
  return right;
}

double delayedInput(const std::vector<double>& input, size_t i, size_t delay) {
  return i < delay ? 0.0 : static_cast<double>(static_cast<float>(input[i - delay]));
}

constexpr size_t kLatency = 2047;

// At the default settings the pitch ratio is exactly 1: the output is the
// input delayed by the latency and rounded to single precision, bit for bit,
// with formant correction on, off, and switched on and off mid-phrase.
TEST(DryPathTest, DefaultSettingsPassTheVoiceUnchanged) {
  const std::vector<double> input = sungPhrase();
  const std::vector<std::vector<Stretch>> plans = {
      {{0, 0.0f, 1}}, {{0, 0.0f, 0}}, {{0, 0.0f, 1}, {40000, 0.0f, 0}, {80000, 0.0f, 1}}};
  for (const auto& plan : plans) {
    const std::vector<double> output = process(input, plan);
    for (size_t i = 0; i < input.size(); ++i) {
      ASSERT_EQ(output[i], delayedInput(input, i, kLatency)) << "sample " << i;
    }
  }
}

// Largest first difference of x over [from, to): what a click raises.
double largestStep(const std::vector<double>& x, size_t from, size_t to) {
  double largest = 0.0;
  for (size_t i = std::max<size_t>(from, 1); i < to; ++i) {
    largest = std::max(largest, std::fabs(x[i] - x[i - 1]));
  }
  return largest;
}

double rms(const std::vector<double>& x, size_t from, size_t length) {
  double sum = 0.0;
  for (size_t i = from; i < from + length; ++i) sum += x[i] * x[i];
  return std::sqrt(sum / static_cast<double>(length));
}

// Hard tune switched on and off mid-note moves between the dry voice and the
// corrected one without a click: around each switch no step of the output
// stands out from those of the voice itself, and no 5 ms stretch of the
// crossfade loses more than 3 dB against the dry voice.
TEST(DryPathTest, SwitchingCorrectionOnAndOffMakesNoClick) {
  testutil::SungVowel vowel;
  vowel.hz = 220.0;
  vowel.cents = 35.0;
  vowel.seconds = 3.0;
  vowel.formants = {{750.0, 60.0}, {1150.0, 70.0}, {2600.0, 90.0}};
  const std::vector<double> input = testutil::sungVowel(vowel);
  const size_t on = 44000;
  const size_t off = 88000;
  for (const int32_t formant : {0, 1}) {
    SCOPED_TRACE(formant ? "formant correction on" : "formant correction off");
    const std::vector<double> output =
        process(input, {{0, 0.0f, formant}, {on, 1.0f, formant}, {off, 0.0f, formant}});
    const double voiceStep = largestStep(input, 0, input.size());
    // The output of a switch changes from the block of the switch through
    // a buffer and a hop later.
    for (const size_t at : {on, off}) {
      SCOPED_TRACE(at);
      EXPECT_LT(largestStep(output, at, at + 4096), 1.25 * voiceStep);
      double lowest = 1e9;
      for (size_t from = at; from < at + 4096; from += 220) {
        lowest = std::min(lowest, rms(output, from, 220) / rms(input, from - kLatency, 220));
      }
      EXPECT_GT(lowest, 0.7);
    }
  }
}

// The level of each band of the spectrum (edges in Hz), in dB, from
// Hann-windowed frames.
std::vector<double> bandLevels(const std::vector<double>& x, size_t from, size_t to,
                               const std::vector<double>& edgesHz) {
  constexpr int32_t kFrame = 1024;
  RealFft fft(kFrame);
  std::vector<float> frame(kFrame), re(kFrame / 2 + 1), im(kFrame / 2 + 1);
  std::vector<double> power(edgesHz.size() - 1, 0.0);
  for (size_t start = from; start + kFrame <= to; start += kFrame / 2) {
    for (int32_t i = 0; i < kFrame; ++i) {
      const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / kFrame);
      frame[static_cast<size_t>(i)] =
          static_cast<float>(window * x[start + static_cast<size_t>(i)]);
    }
    fft.forward(frame.data(), re.data(), im.data());
    for (size_t band = 0; band + 1 < edgesHz.size(); ++band) {
      for (size_t k = 1; k < kFrame / 2; ++k) {
        const double hz = static_cast<double>(k) * kRate / kFrame;
        if (hz < edgesHz[band] || hz >= edgesHz[band + 1]) continue;
        const double r = re[k];
        const double i = im[k];
        power[band] += r * r + i * i;
      }
    }
  }
  std::vector<double> levels;
  for (const double p : power) levels.push_back(10.0 * std::log10(p + 1e-30));
  return levels;
}

// "Mix" 0.5 of white noise is as flat as the noise: the dry part lines up
// with the processed one, so the two add without a comb filter.
TEST(DryPathTest, HalfMixOfWhiteNoiseIsFlatTo20kHz) {
  const ::test::TestSeed seed(22);
  std::mt19937 random(seed.value());
  std::normal_distribution<double> normal(0.0, 0.1);
  std::vector<double> noise(kRate);
  for (double& x : noise) x = normal(random);
  const std::vector<double> edges = {100,   1000,  2000,  4000,  6000,  8000,
                                     10000, 12000, 14000, 16000, 18000, 20000};
  for (const int32_t formant : {0, 1}) {
    SCOPED_TRACE(formant ? "formant correction on" : "formant correction off");
    const std::vector<double> output = process(noise, {{0, 0.0f, formant}}, 0.5f);
    const size_t from = kRate / 4;
    const std::vector<double> in =
        bandLevels(noise, from - kLatency, noise.size() - kLatency, edges);
    const std::vector<double> out = bandLevels(output, from, noise.size(), edges);
    for (size_t b = 0; b < in.size(); ++b) {
      EXPECT_NEAR(out[b], in[b], 0.5) << edges[b] << " Hz";
    }
  }
}

}  // namespace
}  // namespace tonequiver
