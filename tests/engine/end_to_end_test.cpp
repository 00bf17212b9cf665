// The whole engine with hard-tune settings: a voice-like tone a little off a
// scale note comes out on the note, with formant correction off and on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "block_driver.h"
#include "correction_engine.h"
#include "sung_vowel.h"
#include "test_signals.h"

namespace tonequiver {
namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kBlock = 512;

// Sum of eight harmonics with 1/k amplitudes, as the spectrum of a voice falls.
std::vector<double> harmonicTone(double frequency, size_t length) {
  std::vector<double> tone(length);
  for (size_t i = 0; i < length; ++i) {
    const double phase = 2.0 * M_PI * frequency * static_cast<double>(i) / kRate;
    double sample = 0.0;
    for (int k = 1; k <= 8; ++k) sample += std::sin(k * phase) / k;
    tone[i] = 0.3 * sample;
  }
  return tone;
}

// Magnitude of the Hann-windowed spectrum of `signal` at `frequency` (Hz).
double spectrumMagnitude(const std::vector<double>& signal, double frequency, double rate = kRate) {
  const size_t length = signal.size();
  const std::complex<double> turn = std::polar(1.0, -2.0 * M_PI * frequency / rate);
  std::complex<double> rotation = 1.0;
  std::complex<double> sum = 0.0;
  for (size_t i = 0; i < length; ++i) {
    const double window =
        0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(length));
    sum += window * signal[i] * rotation;
    rotation *= turn;
  }
  return std::abs(sum);
}

// Frequency of the strongest spectral peak within `span` (a share) of `near`,
// on a grid of `step` Hz, then a golden-section search on the peak.
double fundamentalNear(const std::vector<double>& signal, double near, double rate = kRate,
                       double span = 0.05, double step = 0.25) {
  double best = near;
  double bestMagnitude = 0.0;
  for (double f = (1.0 - span) * near; f <= (1.0 + span) * near; f += step) {
    const double magnitude = spectrumMagnitude(signal, f, rate);
    if (magnitude > bestMagnitude) {
      bestMagnitude = magnitude;
      best = f;
    }
  }
  const double golden = (std::sqrt(5.0) - 1.0) / 2.0;
  double low = best - step;
  double high = best + step;
  while (high - low > 0.002) {
    const double a = high - golden * (high - low);
    const double b = low + golden * (high - low);
    if (spectrumMagnitude(signal, a, rate) > spectrumMagnitude(signal, b, rate)) {
      high = b;
    } else {
      low = a;
    }
  }
  return (low + high) / 2.0;
}

double rms(const std::vector<double>& signal) {
  double sum = 0.0;
  for (double sample : signal) sum += sample * sample;
  return std::sqrt(sum / static_cast<double>(signal.size()));
}

// `input` through the engine with hard tune to the chromatic scale (every note
// snaps, full strength, no smoothing, wet only).
std::vector<double> hardTuned(const std::vector<double>& input, int formantCorrection,
                              uint32_t rate = kRate) {
  CorrectionEngine engine;
  setupEngine(engine, rate);
  for (int32_t& note : engine.paramNotes) note = 1;
  engine.paramRefA = 440.0f;
  engine.paramStrength = 1.0f;
  engine.paramSmooth = 0.0f;
  engine.paramFormantCorrection = formantCorrection;
  engine.paramMix = 1.0f;
  std::vector<double> left(input.size()), right(input.size());
  for (size_t start = 0; start < input.size(); start += kBlock) {
    const auto count = static_cast<uint32_t>(std::min<size_t>(kBlock, input.size() - start));
    processBlock(engine, input.data() + start, left.data() + start, right.data() + start, count);
  }
  return right;
}

// Past the latency and the first analyses: from half a second on.
std::vector<double> settled(const std::vector<double>& signal, uint32_t rate = kRate) {
  return std::vector<double>(signal.begin() + static_cast<std::ptrdiff_t>(rate / 2), signal.end());
}

// The output's pitch in windows of 93 ms every 46 ms, each the fundamental
// found within 40 cents of `note`, in cents from it.
std::vector<double> centsPerWindow(const std::vector<double>& signal, double note, uint32_t rate) {
  const size_t window = rate / 1024 * 2048 / 21;
  std::vector<double> cents;
  for (size_t start = 0; start + window <= signal.size(); start += window / 2) {
    const std::vector<double> part(signal.begin() + static_cast<std::ptrdiff_t>(start),
                                   signal.begin() + static_cast<std::ptrdiff_t>(start + window));
    const double f = fundamentalNear(part, note, rate, 0.024, 0.001 * note);
    cents.push_back(1200.0 * std::log2(f / note));
  }
  return cents;
}

double median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                   values.end());
  return values[values.size() / 2];
}

double centsFrom(double frequency, double note) {
  return 1200.0 * std::log2(frequency / note);
}

TEST(EndToEndTest, HardTuneBringsAnOffPitchToneOntoTheScaleNote) {
  struct Case {
    double note;   // Hz, refA 440
    double cents;  // how far the sung tone is off
    int formant;   // "Formant correction"
  };
  const double e4 = 440.0 * std::pow(2.0, -5.0 / 12.0);
  for (const Case& c :
       {Case{220.0, 30.0, 0}, Case{e4, -30.0, 0}, Case{220.0, 30.0, 1}, Case{e4, -30.0, 1}}) {
    SCOPED_TRACE(c.formant ? "formant correction on" : "formant correction off");
    const size_t length = 88 * kBlock;  // about 1 s
    const std::vector<double> input =
        harmonicTone(c.note * std::pow(2.0, c.cents / 1200.0), length);
    const std::vector<double> output = settled(hardTuned(input, c.formant));
    EXPECT_GT(rms(output), 0.5 * rms(input)) << c.note;
    const double measured = fundamentalNear(output, c.note);
    EXPECT_LT(std::fabs(centsFrom(measured, c.note)), 10.0)
        << "note " << c.note << " measured " << measured;
    // Without correction the tone would be measured off by the full offset.
    EXPECT_NEAR(centsFrom(fundamentalNear(settled(input), c.note), c.note), c.cents, 2.0) << c.note;
  }
}

// Sung vowels 30 cents sharp over the range a voice sings in, from a bass's
// D2 to a soprano's E5: hard tune puts each on its note. The low ones only
// when detection finds their periods.
TEST(EndToEndTest, HardTuneLandsSungVowelsOnTheNoteFromBassToSoprano) {
  struct Note {
    const char* name;
    int semitonesFromA4;
  };
  const Note notes[] = {{"D2", -31}, {"E2", -29}, {"G2", -26}, {"A2", -24},
                        {"B2", -22}, {"D3", -19}, {"G3", -14}, {"C4", -9},
                        {"E4", -5},  {"A4", 0},   {"C5", 3},   {"E5", 7}};
  for (const Note& n : notes) {
    const double note = 440.0 * std::pow(2.0, n.semitonesFromA4 / 12.0);
    const std::vector<double> input =
        test::widened(test::vowelTone(note * std::pow(2.0, 30.0 / 1200.0), test::kOh, 2 * kRate));
    for (const int formant : {0, 1}) {
      const std::vector<double> output = settled(hardTuned(input, formant));
      const double cents = centsFrom(fundamentalNear(output, note), note);
      EXPECT_LT(std::fabs(cents), 12.0) << n.name << ", formant correction " << formant;
    }
  }
}

// Steady vowels at every register, "ah", "oh" and "ee" through narrow and
// wide formants, sung 30 cents sharp or flat: after hard tune at least 90 % of
// the output's windows lie within 10 cents of the note, and the output's
// pitch wobbles by at most 1 cent rms. (A detector that reads whole-sample
// periods lands up to 10 cents off at C5 and steps between its neighbours.)
TEST(EndToEndTest, HardTunedSteadyVowelsSitOnTheNoteAtEveryRegister) {
  struct Vowel {
    const char* name;
    const testutil::Formants& formants;
  };
  const Vowel vowels[] = {{"narrow ah", testutil::kNarrowAh}, {"narrow oh", testutil::kNarrowOh},
                          {"narrow ee", testutil::kNarrowEe}, {"wide ah", testutil::kWideAh},
                          {"wide oh", testutil::kWideOh},     {"wide ee", testutil::kWideEe}};
  struct Note {
    const char* name;
    int semitonesFromA4;
  };
  const Note notes[] = {{"G2", -26}, {"D3", -19}, {"A3", -12}, {"E4", -5}, {"C5", 3}};
  double offCents = 30.0;
  for (const Vowel& vowel : vowels) {
    for (const Note& n : notes) {
      offCents = -offCents;
      SCOPED_TRACE(testing::Message()
                   << vowel.name << " " << n.name << ", " << offCents << " cents");
      const double note = 440.0 * std::pow(2.0, n.semitonesFromA4 / 12.0);
      const std::vector<double> input = testutil::unfadedVowel(
          kRate, note * std::pow(2.0, offCents / 1200.0), vowel.formants, 1.5, 0.0);
      const std::vector<double> cents = centsPerWindow(settled(hardTuned(input, 0)), note, kRate);
      size_t within = 0;
      for (const double c : cents) within += std::fabs(c) <= 10.0 ? 1 : 0;
      EXPECT_GE(within * 10, cents.size() * 9) << within << " of " << cents.size();
      const double centre = median(cents);
      double squares = 0.0;
      for (const double c : cents) squares += (c - centre) * (c - centre);
      EXPECT_LE(std::sqrt(squares / static_cast<double>(cents.size())), 1.0);
    }
  }
}

// The same sung phrase (a vowel with vibrato, 30 cents sharp) corrected at
// 176.4 and 192 kHz lands within 2 cents of where it lands at 96 kHz.
TEST(EndToEndTest, APhraseAtTheHighestRatesLandsAsAt96kHz) {
  const double note = 440.0 * std::pow(2.0, -14.0 / 12.0);  // G3
  const auto landing = [&](uint32_t rate) {
    const std::vector<double> input = testutil::unfadedVowel(
        rate, note * std::pow(2.0, 30.0 / 1200.0), testutil::kNarrowAh, 2.0, 25.0);
    return median(centsPerWindow(settled(hardTuned(input, 0, rate), rate), note, rate));
  };
  const double at96 = landing(96000);
  EXPECT_LT(std::fabs(at96), 10.0);
  for (const uint32_t rate : {176400u, 192000u}) {
    EXPECT_NEAR(landing(rate), at96, 2.0) << rate << " Hz";
  }
}

}  // namespace
}  // namespace tonequiver
