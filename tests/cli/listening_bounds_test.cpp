// What a singer hears with formant correction on, measured as a listener's
// meter would: through the command and the plug-in, the corrected voice
// follows the input's level, keeps no more low end than it had, and never
// bursts above it, for narrow-formant sung vowels in every register, a
// recorded voice and the demo phrase.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "sung_vowel.h"

namespace cli_test {
namespace {

constexpr double kPi = std::numbers::pi;

// A vowel sung `cents` off the note `hz`, with a 25-cent vibrato, through
// three narrow formants.
Audio sungVowel(int rate, double hz, double cents, const double (&formants)[3]) {
  testutil::SungVowel vowel;
  vowel.rate = rate;
  vowel.hz = hz;
  vowel.cents = cents;
  const double bandwidths[3] = {60.0, 70.0, 90.0};
  for (int f = 0; f < 3; ++f) vowel.formants.push_back({formants[f], bandwidths[f]});
  Audio audio;
  audio.rate = rate;
  for (const double x : testutil::sungVowel(vowel)) audio.samples.push_back(static_cast<float>(x));
  return audio;
}

constexpr double kAh[3] = {800.0, 1200.0, 2600.0};
constexpr double kOh[3] = {500.0, 850.0, 2500.0};
constexpr double kEe[3] = {280.0, 2250.0, 2900.0};

double decibels(double power) {
  return 10.0 * std::log10(power + 1e-30);
}

// Mean power of x[from, from + length).
double power(const std::vector<double>& x, size_t from, size_t length) {
  double sum = 0.0;
  for (size_t i = from; i < from + length; ++i) sum += x[i] * x[i];
  return sum / static_cast<double>(length);
}

struct Measures {
  double levelChange95 = 0.0;  // dB, 95th percentile of |change| per 100 ms
  double largestRise = -1e9;   // dB, per 100 ms
  double peakRise = 0.0;       // dB
  double lowEnd = 0.0;         // energy below 20 Hz, dB re the input's whole energy
  double burst = -1e9;         // dB, a 10 ms window over the input's loudest near it
};

// A fourth-order Butterworth low-pass at 20 Hz, run forwards and backwards.
std::vector<double> below20Hz(std::vector<double> x, int rate) {
  for (int pass = 0; pass < 2; ++pass) {
    for (const double q : {0.5412, 1.3066}) {
      const double w = 2.0 * kPi * 20.0 / rate, c = std::cos(w), a = std::sin(w) / (2.0 * q);
      const double b0 = (1.0 - c) / 2.0 / (1.0 + a), b1 = 2.0 * b0, a1 = -2.0 * c / (1.0 + a),
                   a2 = (1.0 - a) / (1.0 + a);
      double z1 = 0.0, z2 = 0.0;
      for (double& v : x) {
        const double y = b0 * v + z1;
        z1 = b1 * v - a1 * y + z2;
        z2 = b0 * v - a2 * y;
        v = y;
      }
    }
    std::reverse(x.begin(), x.end());
  }
  return x;
}

Measures measure(const Audio& input, const Audio& output) {
  const std::vector<double> in(input.samples.begin(), input.samples.end());
  std::vector<double> out(output.samples.begin(), output.samples.end());
  // The command compensates the latency; the shifter's grains may sit a few
  // samples off it. Line the output up with the input first.
  int bestLag = 0;
  double best = -1e300;
  for (int lag = -64; lag <= 64; ++lag) {
    double c = 0.0;
    for (size_t i = 4096; i + 4096 < in.size(); ++i) c += in[i] * out[i + lag];
    if (c > best) best = c, bestLag = lag;
  }
  std::vector<double> aligned(in.size(), 0.0);
  for (size_t i = 0; i < in.size(); ++i) {
    const long j = static_cast<long>(i) + bestLag;
    if (j >= 0 && j < static_cast<long>(out.size())) aligned[i] = out[static_cast<size_t>(j)];
  }

  Measures m;
  const auto window = static_cast<size_t>(input.rate / 10);
  std::vector<double> changes;
  for (size_t s = 0; s + window <= in.size(); s += window) {
    const double inLevel = decibels(power(in, s, window));
    if (inLevel < -50.0) continue;
    const double change = decibels(power(aligned, s, window)) - inLevel;
    changes.push_back(std::fabs(change));
    m.largestRise = std::max(m.largestRise, change);
  }
  std::sort(changes.begin(), changes.end());
  m.levelChange95 = changes[static_cast<size_t>(0.95 * static_cast<double>(changes.size() - 1))];

  double inPeak = 0.0, outPeak = 0.0;
  for (size_t i = 0; i < in.size(); ++i) {
    inPeak = std::max(inPeak, std::fabs(in[i]));
    outPeak = std::max(outPeak, std::fabs(aligned[i]));
  }
  m.peakRise = 20.0 * std::log10(outPeak / inPeak);
  m.lowEnd = decibels(power(below20Hz(aligned, input.rate), 0, in.size())) -
             decibels(power(in, 0, in.size()));

  const auto shortWindow = static_cast<size_t>(input.rate / 100);
  std::vector<double> inLevels, outLevels;
  for (size_t s = 0; s + shortWindow <= in.size(); s += shortWindow) {
    inLevels.push_back(decibels(power(in, s, shortWindow)));
    outLevels.push_back(decibels(power(aligned, s, shortWindow)));
  }
  for (size_t k = 0; k < outLevels.size(); ++k) {
    double loudest = -1e9;
    for (size_t j = k >= 2 ? k - 2 : 0; j <= k + 2 && j < inLevels.size(); ++j) {
      loudest = std::max(loudest, inLevels[j]);
    }
    if (loudest > -60.0) m.burst = std::max(m.burst, outLevels[k] - loudest);
  }
  return m;
}

const std::vector<std::string> kHardTune = {"--scale", "chromatic", "--key",
                                            "C",       "-s",        "Correction strength=1"};

class ListeningBoundsTest : public CommandTest {
 protected:
  Measures corrected(const Audio& input, const std::vector<std::string>& settings) {
    writeAudio(path("in.wav"), input);
    std::vector<std::string> arguments = {"process", path("in.wav"), path("out.wav"), "-q",
                                          "--float"};
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    const RunResult run = runCommand(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    return measure(input, readAudio(path("out.wav")));
  }
};

void expectHardTuneBounds(const Measures& m) {
  EXPECT_LE(m.levelChange95, 2.0);
  EXPECT_LE(m.largestRise, 5.0);
  EXPECT_LE(m.peakRise, 2.0);
  EXPECT_LE(m.lowEnd, -25.0);
  EXPECT_LE(m.burst, 6.0);
}

TEST_F(ListeningBoundsTest, HardTuneKeepsTheLevelOfNarrowFormantVowels) {
  const struct {
    const char* name;
    int rate;
    double hz, cents;
    const double (&formants)[3];
  } vowels[] = {{"ah at G2", 44100, 98.0, 25.0, kAh},
                {"oh at D4", 44100, 293.66, 30.0, kOh},
                {"ah at C5", 44100, 523.25, -35.0, kAh},
                {"ee at D4, 48 kHz", 48000, 293.66, -25.0, kEe}};
  for (const auto& v : vowels) {
    SCOPED_TRACE(v.name);
    expectHardTuneBounds(corrected(sungVowel(v.rate, v.hz, v.cents, v.formants), kHardTune));
  }
}

// A recorded voice: a phrase sung from a speaker's diphones, bent 45 cents up
// and 60 cents down.
TEST_F(ListeningBoundsTest, HardTuneKeepsTheLevelOfARecordedVoice) {
  const Audio voice = readAudio(TEST_FIXTURES_DIR "/sung-phrase.wav");
  expectHardTuneBounds(corrected(voice, kHardTune));
}

TEST_F(ListeningBoundsTest, TheDemoPhraseComesOutClean) {
  const RunResult run = runCommand({"demo", path("demo")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("above full scale"), std::string::npos) << run.err;
  const Measures m =
      measure(readAudio(path("demo/demo-input.wav")), readAudio(path("demo/demo-corrected.wav")));
  EXPECT_LE(m.levelChange95, 2.0);
  EXPECT_LE(m.burst, 6.0);
  EXPECT_LE(m.lowEnd, -25.0);
}

// With no correction asked for, at a rate other than the one the plug-in is
// made at, the voice keeps its level.
TEST_F(ListeningBoundsTest, DefaultSettingsKeepTheLevelAt48kHz) {
  Audio voice = sungVowel(48000, 220.0, 20.0, kOh);
  const Measures m = corrected(voice, {});
  EXPECT_LE(m.levelChange95, 1.5);
  EXPECT_LE(m.largestRise, 1.0);
}

}  // namespace
}  // namespace cli_test
