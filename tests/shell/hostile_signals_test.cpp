// Signals a careless source sends, through the built plug-in at default
// settings (formant correction on): after a finite glitch the output comes
// back to what the same input gives without it, and no input within full
// scale is answered with more than 8 times (18 dB) its peak.
#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <random>

#include "loaded_plugin.h"

namespace shelltest {
namespace {

constexpr int32_t kBlock = 4096;

// The plug-in's output for `input` at `rate`, in blocks of kBlock through
// the 64-bit callback.
std::vector<double> process(const std::vector<double>& input, double rate) {
  auto plugin = loadTonequiver();
  if (plugin == nullptr) return {};
  plugin->open();
  plugin->setSampleRate(rate);
  plugin->setBlockSize(kBlock);
  plugin->resume();
  std::vector<double> in = input, out0(input.size()), out1(input.size());
  for (std::size_t done = 0; done < in.size(); done += kBlock) {
    const auto frames = static_cast<int32_t>(std::min<std::size_t>(kBlock, in.size() - done));
    double* inputs[2] = {in.data() + done, in.data() + done};
    double* outputs[2] = {out0.data() + done, out1.data() + done};
    plugin->processDouble(inputs, outputs, frames);
  }
  return out0;
}

std::size_t samplesOf(double seconds, double rate) {
  return static_cast<std::size_t>(seconds * rate);
}

// A 220 Hz tone at 0.39 for `seconds`.
std::vector<double> tone(double seconds, double rate) {
  std::vector<double> samples(samplesOf(seconds, rate));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = 0.39 * std::sin(2.0 * std::numbers::pi * 220.0 * static_cast<double>(i) / rate);
  }
  return samples;
}

// ---------------------------------------------------------------------------
// After a glitch.

struct GlitchCase {
  const char* name;
  // Writes the glitch into the tone; answers the sample after its last one.
  std::size_t (*glitch)(std::vector<double>& samples, double rate);
  // A later event in both signals, or none.
  void (*later)(std::vector<double>& samples, double rate);
};

void PrintTo(const GlitchCase& c, std::ostream* out) {
  *out << c.name;
}

constexpr double kRate = 44100.0;
constexpr double kGlitchAt = 1.0;           // seconds
constexpr double kSignalLength = 4.0;       // seconds
constexpr std::size_t kInputBuffer = 2048;  // the engine's buffer below 88.2 kHz
constexpr double kRecovery = 0.5;           // seconds after the glitch left the buffer
constexpr double kWindow = 0.05;            // seconds per level measurement
// Levels below this count as this (-80 dBFS), so that two near-silent windows
// compare equal.
constexpr double kLevelFloor = 1e-4;

std::size_t oneHugeSample(std::vector<double>& samples, double rate) {
  const std::size_t at = samplesOf(kGlitchAt, rate);
  samples[at] = 1e19;
  return at + 1;
}

std::size_t randomFloatBits(std::vector<double>& samples, double rate) {
  std::mt19937 random(11);
  const std::size_t at = samplesOf(kGlitchAt, rate), end = at + samplesOf(0.1, rate);
  for (std::size_t i = at; i < end; ++i)
    samples[i] = static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(random())));
  return end;
}

std::size_t hugeBurst(std::vector<double>& samples, double rate) {
  std::mt19937 random(12);
  const std::size_t at = samplesOf(kGlitchAt, rate), end = at + samplesOf(0.1, rate);
  for (std::size_t i = at; i < end; ++i) samples[i] = random() % 2 == 0 ? 1e10 : -1e10;
  return end;
}

// Silence from 1.1 s (where the glitch ends), then 2144 samples of
// full-scale alternating samples at 1.7 s, soon after the glitch has left the
// buffer.
void transientAfterSilence(std::vector<double>& samples, double rate) {
  const std::size_t silence = samplesOf(1.1, rate), burst = samplesOf(1.7, rate);
  std::fill(samples.begin() + static_cast<std::ptrdiff_t>(silence), samples.end(), 0.0);
  for (std::size_t i = burst; i < burst + 2144; ++i) samples[i] = i % 2 == 0 ? 1.0 : -1.0;
}

double rms(const std::vector<double>& samples, std::size_t from, std::size_t to) {
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i) sum += samples[i] * samples[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

class AfterAGlitch : public ::testing::TestWithParam<GlitchCase> {};

TEST_P(AfterAGlitch, OutputIsBackWithin6dBHalfASecondAfterTheGlitchLeftTheBuffer) {
  const GlitchCase& c = GetParam();
  std::vector<double> clean = tone(kSignalLength, kRate);
  if (c.later != nullptr) c.later(clean, kRate);
  std::vector<double> glitched = clean;
  const std::size_t glitchEnd = c.glitch(glitched, kRate);

  const std::vector<double> want = process(clean, kRate);
  const std::vector<double> got = process(glitched, kRate);
  ASSERT_EQ(got.size(), want.size());
  const std::size_t from = glitchEnd + kInputBuffer + samplesOf(kRecovery, kRate);
  const std::size_t window = samplesOf(kWindow, kRate);
  double worst = 0.0;  // dB
  std::size_t worstAt = from;
  for (std::size_t at = from; at + window <= got.size(); at += window) {
    const double level = std::max(rms(got, at, at + window), kLevelFloor);
    const double reference = std::max(rms(want, at, at + window), kLevelFloor);
    const double difference =
        std::isfinite(level) ? std::abs(20.0 * std::log10(level / reference)) : HUGE_VAL;
    if (!(difference <= worst)) {
      worst = difference;
      worstAt = at;
    }
  }
  EXPECT_LE(worst, 6.0) << "worst level difference at " << static_cast<double>(worstAt) / kRate
                        << " s";
}

// The glitch signals: one huge sample, 0.1 s of random float bits, and a
// 0.1 s ±1e10 burst before silence and a full-scale transient.
const GlitchCase kGlitches[] = {
    {"OneSampleOf1e19", oneHugeSample, nullptr},
    {"RandomFloatBitsFor100ms", randomFloatBits, nullptr},
    {"Burst1e10ThenATransient", hugeBurst, transientAfterSilence},
};

INSTANTIATE_TEST_SUITE_P(Glitches, AfterAGlitch, ::testing::ValuesIn(kGlitches),
                         [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------------------
// Full-scale input.

struct OnsetCase {
  const char* name;
  double rate;
  double (*sample)(std::mt19937& random, std::size_t i);
  std::size_t frames = 0;  // how long the content lasts; 0 for half a second
};

void PrintTo(const OnsetCase& c, std::ostream* out) {
  *out << c.name << " at " << c.rate;
}

double nyquist(std::mt19937&, std::size_t i) {
  return i % 2 == 0 ? 1.0 : -1.0;
}
double noise(std::mt19937& random, std::size_t) {
  return std::uniform_real_distribution<double>(-1.0, 1.0)(random);
}
double randomSigns(std::mt19937& random, std::size_t) {
  return random() % 2 == 0 ? 1.0 : -1.0;
}

class FullScaleInput : public ::testing::TestWithParam<OnsetCase> {};

// Silence, the content for a while, silence again: its onset and its end.
TEST_P(FullScaleInput, OutputStaysWithin8TimesTheInputPeak) {
  const OnsetCase& c = GetParam();
  const std::size_t onset = samplesOf(0.5, c.rate);
  const std::size_t length = c.frames > 0 ? c.frames : samplesOf(0.5, c.rate);
  std::vector<double> input(onset + length + samplesOf(0.6, c.rate), 0.0);
  std::mt19937 random(17);
  for (std::size_t i = onset; i < onset + length; ++i) input[i] = c.sample(random, i);
  const std::vector<double> output = process(input, c.rate);
  ASSERT_EQ(output.size(), input.size());
  const auto loudest = std::max_element(
      output.begin(), output.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
  EXPECT_LE(std::abs(*loudest), 8.0)
      << "at " << static_cast<double>(loudest - output.begin()) / c.rate << " s";
}

auto onsetName = [](const auto& test) {
  return std::string(test.param.name) + "At" + std::to_string(static_cast<int>(test.param.rate));
};

// Random signs, noise and Nyquist-rate content, from 8 to 384 kHz.
const OnsetCase kOnsets[] = {
    {"RandomSignBurst2144", 96000.0, randomSigns, 2144},
    {"Noise", 8000.0, noise},
    {"Noise", 44100.0, noise},
    {"Noise", 96000.0, noise},
    {"Noise", 192000.0, noise},
    {"Noise", 384000.0, noise},
    {"Nyquist", 8000.0, nyquist},
    {"Nyquist", 44100.0, nyquist},
    {"Nyquist", 96000.0, nyquist},
    {"Nyquist", 192000.0, nyquist},
    {"Nyquist", 384000.0, nyquist},
};
INSTANTIATE_TEST_SUITE_P(Onsets, FullScaleInput, ::testing::ValuesIn(kOnsets), onsetName);

}  // namespace
}  // namespace shelltest
