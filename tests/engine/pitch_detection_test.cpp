// Pitch detection: whole frames through detectPitch, and the peak search and
// pitch arithmetic on chosen autocorrelations through choosePitch.
#include "pitch_detection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "correction_engine.h"
#include "denormal_guard.h"
#include "pitch_detection_reference.h"
#include "stages.h"
#include "sung_vowel.h"
#include "test_seed.h"
#include "test_signals.h"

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

  // The autocorrelation and energy prefix of a frame of steady energy (one per
  // sample) whose overlap-normalised autocorrelation is 0 except at the given
  // lags, and below zero at lag 10, where the search may start.
  void setNormalised(std::initializer_list<std::pair<uint32_t, float>> values) {
    const uint32_t m = engine.bufSize / 2;
    for (uint32_t i = 0; i < engine.bufSize; ++i) engine.detection.fftTime[i] = 0.0f;
    for (uint32_t k = 0; k <= m; ++k) engine.detection.fftIm[k] = static_cast<float>(k);
    engine.detection.fftTime[0] = 1.0f;
    engine.detection.fftTime[10] = -0.5f;
    for (const auto& [lag, value] : values) {
      engine.detection.fftTime[lag] =
          static_cast<float>(static_cast<double>(value) * (m - lag) / m);
    }
  }

  CorrectionEngine engine;
};

// A pure tone is read at its true period, 200.45 samples, between two lags,
// wherever the buffer wraps.
TEST_F(PitchDetection, SineOf220HzIsFoundAtItsPeriodWhereverTheBufferWraps) {
  fillSine(220.0, 0.5, 512);
  detectPitch(engine);
  EXPECT_NEAR(engine.inPitch, -12.0, 0.01);
  EXPECT_NEAR(engine.confidence, 1.0, 0.005);

  const float pitch = engine.inPitch;
  const float confidence = engine.confidence;
  for (uint32_t write : {0u, 1u, 1500u, 2047u}) {
    fillSine(220.0, 0.5, write);
    detectPitch(engine);
    EXPECT_EQ(engine.inPitch, pitch) << "inWrite " << write;
    EXPECT_EQ(engine.confidence, confidence) << "inWrite " << write;
  }
}

// A peak whose neighbours are equal refines to its own lag.
TEST_F(PitchDetection, SymmetricPeaksGiveThePitchOfTheirLag) {
  struct Case {
    uint32_t lag;
    float pitch;
  };
  for (const Case c : {Case{441, -25.650043f}, Case{100, 0.039301f}, Case{200, -11.960698f}}) {
    setNormalised({{c.lag - 1, 0.5f}, {c.lag, 0.9f}, {c.lag + 1, 0.5f}});
    choosePitch(engine);
    EXPECT_NEAR(engine.inPitch, c.pitch, 1e-5) << "lag " << c.lag;
    EXPECT_NEAR(engine.confidence, 0.9f, 1e-6) << "lag " << c.lag;
  }
}

// Which lag wins, on the overlap-normalised autocorrelation: the shortest peak
// within 10 % of the highest, so a period beats its multiples, and a harmonic
// peak well below the period's loses; the left end of a flat top (refined half
// a sample to its right); nothing that is not above the lag before, below zero
// or below the voicing threshold (the frame is then unvoiced at the height of
// its highest peak); a period beyond lagMax leaves the frame unvoiced (0), as
// does a shorter peak that is no period of its own.
TEST_F(PitchDetection, PeakSearchRules) {
  struct Case {
    const char* what;
    std::initializer_list<std::pair<uint32_t, float>> c;
    double lag;        // the period found, 0 for an unvoiced frame
    float confidence;  // of an unvoiced frame
  };
  const Case cases[] = {
      {"a period beats its multiple", {{150, 0.85f}, {300, 0.9f}}, 150.0, 0.0f},
      {"a peak far below the highest loses", {{150, 0.8f}, {300, 0.95f}}, 300.0, 0.0f},
      {"equal heights: smaller lag", {{150, 0.9f}, {300, 0.9f}}, 150.0, 0.0f},
      {"flat top: left end", {{300, 0.9f}, {301, 0.9f}}, 300.5, 0.0f},
      {"at the threshold", {{512, 0.7f}}, 512.0, 0.0f},
      {"just below the threshold",
       {{512, std::nextafter(0.7f, 0.0f)}},
       0.0,
       std::nextafter(0.7f, 0.0f)},
      {"equal to the lag before: not a peak", {{61, 0.9f}, {62, 0.9f}}, 0.0, 0.0f},
      {"below zero never qualifies", {{150, -0.1f}, {149, -0.2f}, {151, -0.2f}}, 0.0, 0.0f},
      {"a period beyond lagMax", {{700, 0.95f}}, 0.0, 0.0f},
      {"a sub-multiple of a period beyond lagMax", {{350, 0.8f}, {700, 0.95f}}, 0.0, 0.0f},
      {"a period within lagMax beats its multiple beyond",
       {{350, 0.9f}, {700, 0.95f}},
       350.0,
       0.0f},
      {"twice higher, but as high at three times: the period",
       {{146, 0.855f}, {292, 0.926f}, {438, 0.891f}},
       146.0,
       0.0f},
      {"twice higher and lower at three times: half the period",
       {{146, 0.855f}, {292, 0.926f}, {438, 0.6f}},
       292.0,
       0.0f},
      {"the highest peak at 2.5 times the shortest: unvoiced",
       {{185, 0.84f}, {277, 0.86f}, {462, 0.905f}},
       0.0,
       0.0f},
  };
  for (const Case& c : cases) {
    engine.inPitch = 100.0f;
    engine.confidence = 0.0f;
    engine.detection.lastLag = 0;
    engine.detection.keptLongerLagHops = 0;
    setNormalised(c.c);
    choosePitch(engine);
    if (c.lag == 0.0) {
      EXPECT_EQ(engine.inPitch, 100.0f) << c.what;
      EXPECT_NEAR(engine.confidence, c.confidence, 1e-6) << c.what;
      EXPECT_LT(engine.confidence, engine.voicedThreshold) << c.what;
    } else {
      EXPECT_NEAR(engine.inPitch, pitchOfLag(c.lag, 44100.0, 440.0), 1e-4) << c.what;
      EXPECT_GE(engine.confidence, engine.voicedThreshold) << c.what;
    }
  }
}

// A choice an octave from the previous hop's lag, with and without that
// previous lag: the previous period is kept where the frame weighs it about
// as much, and a frame that cannot tell them apart is left unvoiced.
TEST_F(PitchDetection, ContinuityWithThePreviousHopAcrossAnOctave) {
  struct Case {
    const char* what;
    std::initializer_list<std::pair<uint32_t, float>> c;
    uint32_t lastLag;
    double lag;  // 0: unvoiced
  };
  const std::initializer_list<std::pair<uint32_t, float>> below = {
      {150, 0.82f}, {300, 0.88f}, {450, 0.86f}, {600, 0.93f}};
  const std::initializer_list<std::pair<uint32_t, float>> faint = {{150, 0.68f}, {300, 0.72f}};
  const std::initializer_list<std::pair<uint32_t, float>> above = {
      {150, 0.85f}, {300, 0.86f}, {450, 0.6f}};
  const std::initializer_list<std::pair<uint32_t, float>> leapt = {
      {150, 0.85f}, {300, 0.86f}, {450, 0.84f}};
  const Case cases[] = {
      {"an octave below, alone", below, 0, 300.0},
      {"an octave below the previous period: kept", below, 150, 150.0},
      {"an octave below, the previous period faint", faint, 0, 300.0},
      {"an octave below, the previous period faint: unvoiced", faint, 150, 0.0},
      {"an octave above, alone", above, 0, 150.0},
      {"an octave above, lower at three times: kept", above, 300, 300.0},
      {"an octave above, as high at three times: followed", leapt, 300, 150.0},
  };
  for (const Case& c : cases) {
    engine.inPitch = 100.0f;
    engine.confidence = 0.0f;
    engine.detection.lastLag = c.lastLag;
    engine.detection.keptLongerLagHops = 0;
    setNormalised(c.c);
    choosePitch(engine);
    if (c.lag == 0.0) {
      EXPECT_EQ(engine.inPitch, 100.0f) << c.what;
      EXPECT_LT(engine.confidence, engine.voicedThreshold) << c.what;
      EXPECT_EQ(engine.detection.lastLag, 0u) << c.what;
    } else {
      EXPECT_NEAR(engine.inPitch, pitchOfLag(c.lag, 44100.0, 440.0), 1e-4) << c.what;
      EXPECT_GE(engine.confidence, engine.voicedThreshold) << c.what;
    }
  }
}

// The longer lag is kept over its half for at most overlap - 1 hops in a row:
// a voice that leaps up an octave is followed within one frame.
TEST_F(PitchDetection, TheLongerLagIsKeptForLessThanAFrame) {
  engine.detection.lastLag = 300;
  engine.detection.keptLongerLagHops = 0;
  for (uint32_t hop = 1; hop <= engine.overlap + 1; ++hop) {
    setNormalised({{150, 0.85f}, {300, 0.86f}, {450, 0.6f}});
    choosePitch(engine);
    const double expected = hop < engine.overlap ? 300.0 : 150.0;
    EXPECT_NEAR(engine.inPitch, pitchOfLag(expected, 44100.0, 440.0), 1e-4) << "hop " << hop;
  }
}

// Periods lagMin ... lagMax - 1 are voiced; a peak just outside is not.
TEST(PitchDetectionLagRange, FirstAndLastVoicedLagPerRate) {
  struct Case {
    uint32_t rate, first, last;
  };
  for (const Case c : {Case{44100, 62, 629}, Case{48000, 68, 684}, Case{96000, 137, 1370}}) {
    CorrectionEngine engine;
    setupEngine(engine, c.rate);
    const uint32_t m = engine.bufSize / 2;
    for (const uint32_t lag : {c.first - 1, c.first, c.last, c.last + 1}) {
      for (uint32_t i = 0; i < engine.bufSize; ++i) engine.detection.fftTime[i] = 0.0f;
      for (uint32_t k = 0; k <= m; ++k) engine.detection.fftIm[k] = static_cast<float>(k);
      engine.detection.fftTime[0] = 1.0f;
      engine.detection.fftTime[1] = -0.5f;
      engine.detection.fftTime[lag] = 0.9f;
      engine.confidence = 0.0f;
      choosePitch(engine);
      const bool voiced = lag >= c.first && lag <= c.last;
      EXPECT_EQ(engine.confidence >= engine.voicedThreshold, voiced)
          << c.rate << " Hz, lag " << lag;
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
  EXPECT_NEAR(engine.inPitch, -12.0, 0.01);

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

// What one analysis hop decided.
struct Hop {
  bool voiced;
  float pitch, confidence;
};

// Feeds `signal` into inBuf as the block driver does and detects at every hop,
// from the first hop whose frame lies wholly inside the signal on.
std::vector<Hop> detectHops(CorrectionEngine& engine, const std::vector<double>& signal) {
  std::vector<Hop> hops;
  const uint32_t hop = engine.bufSize / engine.overlap;
  for (size_t i = 0; i < signal.size(); ++i) {
    engine.inBuf[engine.inWrite] = static_cast<float>(signal[i]);
    if (++engine.inWrite >= engine.bufSize) engine.inWrite = 0;
    if (engine.inWrite % hop != 0) continue;
    detectPitch(engine);
    if (i + 1 < engine.bufSize) continue;
    hops.push_back(
        {engine.confidence >= engine.voicedThreshold, engine.inPitch, engine.confidence});
  }
  return hops;
}

double centsBetween(float pitch, double frequency, double refA) {
  return 100.0 * static_cast<double>(pitch) - 1200.0 * std::log2(frequency / refA);
}

using testutil::Formants;
using testutil::kNarrowAh;
using testutil::kNarrowEe;
using testutil::kNarrowOh;
using testutil::kWideAh;
using testutil::kWideEe;
using testutil::kWideOh;

using testutil::unfadedVowel;

double noteHz(int semitonesFromA4) {
  return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// Steady vowels at every register, narrow and wide formants, at 44.1 and
// 48 kHz: every hop is voiced and read within 3 cents, between lags (a whole
// number of samples is up to 10 cents off at C5). Among them the narrow "ah"
// at D3, whose fifth harmonic sits on its first formant, and the low "oh" at
// A2, whose fourth does: a search of the windowed autocorrelation read them
// at 2.5 and about 3.9 times their pitch.
TEST(PitchDetectionVowels, SteadyVowelsAtEveryRegisterAreReadBetweenLags) {
  struct Vowel {
    const char* name;
    const Formants& formants;
  };
  const Vowel vowels[] = {{"narrow ah", kNarrowAh}, {"narrow oh", kNarrowOh},
                          {"narrow ee", kNarrowEe}, {"wide ah", kWideAh},
                          {"wide oh", kWideOh},     {"wide ee", kWideEe}};
  struct Note {
    const char* name;
    int semitonesFromA4;
  };
  const Note notes[] = {{"G2", -26}, {"A2", -24}, {"D3", -19}, {"A3", -12},
                        {"E4", -5},  {"A4", 0},   {"C5", 3}};
  for (const uint32_t rate : {44100u, 48000u}) {
    for (const Vowel& vowel : vowels) {
      for (const Note& note : notes) {
        SCOPED_TRACE(testing::Message() << vowel.name << " " << note.name << ", " << rate << " Hz");
        CorrectionEngine engine;
        setupEngine(engine, rate);
        const double hz = noteHz(note.semitonesFromA4);
        const std::vector<Hop> hops =
            detectHops(engine, unfadedVowel(rate, hz, vowel.formants, 1.0));
        // The formants ring in over the first hops.
        ASSERT_GT(hops.size(), 4u);
        for (size_t i = 4; i < hops.size(); ++i) {
          ASSERT_TRUE(hops[i].voiced) << hops[i].confidence;
          ASSERT_LT(std::fabs(centsBetween(hops[i].pitch, hz, 440.0)), 3.0) << hops[i].pitch;
        }
      }
    }
  }
}

// With a vibrato of +-40 cents, the same low narrow vowels are never read more
// than 150 cents off their note.
TEST(PitchDetectionVowels, LowNarrowVowelsWithVibratoHaveNoGrossError) {
  struct Case {
    const char* name;
    double hz;
    const Formants& formants;
    uint32_t rate;
  };
  const Case cases[] = {{"ah D3", noteHz(-19), kNarrowAh, 44100},
                        {"oh A2", noteHz(-24), kNarrowOh, 48000},
                        {"oh A2", noteHz(-24), kNarrowOh, 44100},
                        {"ee G2", noteHz(-26), kNarrowEe, 44100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << ", " << c.rate << " Hz");
    CorrectionEngine engine;
    setupEngine(engine, c.rate);
    const std::vector<Hop> hops =
        detectHops(engine, unfadedVowel(c.rate, c.hz, c.formants, 3.0, 40.0));
    size_t voiced = 0;
    for (const Hop& hop : hops) {
      if (!hop.voiced) continue;
      ++voiced;
      EXPECT_LT(std::fabs(centsBetween(hop.pitch, c.hz, 440.0)), 150.0) << hop.pitch;
    }
    EXPECT_GE(voiced, hops.size() * 9 / 10);
  }
}

// A bass below the range corrected (periods beyond lagMax) is left unvoiced,
// not read at one of its harmonics.
TEST(PitchDetectionVowels, AVoiceBelowTheRangeIsLeftUnvoiced) {
  struct Case {
    const char* name;
    double hz;
    const Formants& formants;
    uint32_t rate;
  };
  const Case cases[] = {{"ah A1", noteHz(-36), kNarrowAh, 44100},
                        {"ee C2", noteHz(-33), kNarrowEe, 44100},
                        {"oh B1", noteHz(-34), kWideOh, 48000},
                        {"ah A#1", noteHz(-35), kWideAh, 48000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << ", " << c.rate << " Hz");
    CorrectionEngine engine;
    setupEngine(engine, c.rate);
    const std::vector<Hop> hops =
        detectHops(engine, unfadedVowel(c.rate, c.hz, c.formants, 3.0, 25.0));
    size_t voiced = 0;
    for (const Hop& hop : hops) voiced += hop.voiced ? 1 : 0;
    EXPECT_LE(voiced, hops.size() / 50) << voiced << " of " << hops.size();
  }
}

// Noise is rarely taken for a voice: never silence or breath, few hops of
// white, low-passed or rumbling noise.
TEST(PitchDetectionNoise, NoiseIsRarelyVoiced) {
  constexpr double kRate = 44100.0;
  const size_t length = 20 * 44100;
  const ::test::TestSeed seed(20261225);
  std::mt19937 random(seed.value());
  const auto white = [&] { return static_cast<double>(random()) / 4294967296.0 - 0.5; };

  std::vector<double> whiteNoise(length), redNoise(length), rumble(length), breath(length);
  const std::vector<double> silence(length, 0.0);
  // One-pole low-passes at 100 Hz and at 7 Hz.
  const double pole = std::exp(-2.0 * M_PI * 100.0 / kRate);
  const double rumblePole = std::exp(-2.0 * M_PI * 7.0 / kRate);
  double lowPassed = 0.0;
  double rumbling = 0.0;
  double previous = 0.0;
  for (size_t i = 0; i < length; ++i) {
    const double x = white();
    whiteNoise[i] = 0.3 * x;
    lowPassed = pole * lowPassed + (1.0 - pole) * x;
    redNoise[i] = 4.0 * lowPassed;
    rumbling = rumblePole * rumbling + (1.0 - rumblePole) * x;
    rumble[i] = 20.0 * rumbling;
    // Breaths: hiss (first difference of white noise) in 0.4 s swells, once a second.
    const double t = std::fmod(static_cast<double>(i) / kRate, 1.0);
    const double swell = t < 0.4 ? std::sin(M_PI * t / 0.4) : 0.0;
    breath[i] = 0.2 * swell * (x - previous);
    previous = x;
  }

  struct Case {
    const char* what;
    const std::vector<double>& signal;
    double maxVoicedShare;  // of all hops
  };
  const Case cases[] = {{"silence", silence, 0.0},
                        {"breath", breath, 0.0},
                        {"white noise", whiteNoise, 0.02},
                        {"low-passed noise", redNoise, 0.10},
                        {"rumble", rumble, 0.10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CorrectionEngine engine;
    setupEngine(engine, 44100);
    const std::vector<Hop> hops = detectHops(engine, c.signal);
    size_t voiced = 0;
    for (const Hop& hop : hops) voiced += hop.voiced ? 1 : 0;
    EXPECT_LE(static_cast<double>(voiced) / static_cast<double>(hops.size()), c.maxVoicedShare)
        << voiced << " of " << hops.size();
  }
}

// detectPitch against the plain formulation of its autocorrelation
// (detectPitchPlainly): the autocorrelation, the pitch and the confidence
// agree bit for bit at every rate, at every place of the buffer's wrap around
// the frame's quarters, for voices, noise, silence, frames only the zero
// quarters see, tiny frames that the flush to zero silences, and full-range
// floats.
TEST(PitchDetectionFrame, EqualsThePlainFormulationBitForBit) {
  const ::test::TestSeed seed(13);
  std::mt19937 random(seed.value());
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  enum class Frame { kVoice, kNoise, kSilence, kOutsideWindow, kTiny, kFullRange };
  const std::pair<Frame, const char*> frames[] = {
      {Frame::kVoice, "voice"},     {Frame::kNoise, "noise"},
      {Frame::kSilence, "silence"}, {Frame::kOutsideWindow, "only under the zero quarters"},
      {Frame::kTiny, "tiny"},       {Frame::kFullRange, "full range"}};
  const DenormalGuard flushToZero;  // as the block driver runs detection
  for (const uint32_t rate : {44100u, 96000u}) {
    CorrectionEngine engine;
    CorrectionEngine plain;
    setupEngine(engine, rate);
    setupEngine(plain, rate);
    const uint32_t n = engine.bufSize;
    const std::vector<float> voice = test::voiceLike(n);
    for (const auto& [frame, name] : frames) {
      for (const uint32_t write : {0u, 1u, n / 4 - 2, n / 4 - 1, n / 4, n / 4 + 1, n / 2 - 3, n / 2,
                                   3 * n / 4 - 2, 3 * n / 4 - 1, 3 * n / 4, n - 2, n - 1}) {
        for (uint32_t k = 0; k < n; ++k) {
          // k counts from the oldest sample, which sits at inWrite.
          const bool underWindow = k > n / 4 && k <= 3 * n / 4;
          float sample = 0.0f;
          switch (frame) {
            case Frame::kVoice:
              sample = voice[k];
              break;
            case Frame::kNoise:
              sample = uniform(random);
              break;
            case Frame::kSilence:
              break;
            case Frame::kOutsideWindow:
              sample = underWindow ? 0.0f : -uniform(random);
              break;
            case Frame::kTiny:
              sample = 1e-30f * uniform(random);
              break;
            case Frame::kFullRange:
              sample = 3e38f * uniform(random);
              break;
          }
          engine.inBuf[(write + k) % n] = sample;
          plain.inBuf[(write + k) % n] = sample;
        }
        engine.inWrite = plain.inWrite = write;
        detectPitch(engine);
        detectPitchPlainly(plain);
        SCOPED_TRACE(testing::Message() << rate << " Hz, " << name << ", inWrite " << write);
        for (uint32_t i = 0; i < n; ++i) {
          ASSERT_EQ(std::bit_cast<uint32_t>(engine.detection.fftTime[i]),
                    std::bit_cast<uint32_t>(plain.detection.fftTime[i]))
              << "lag " << i;
        }
        ASSERT_EQ(std::bit_cast<uint32_t>(engine.inPitch), std::bit_cast<uint32_t>(plain.inPitch));
        ASSERT_EQ(std::bit_cast<uint32_t>(engine.confidence),
                  std::bit_cast<uint32_t>(plain.confidence));
      }
    }
  }
}

// The search against a plain pass over the lags, on autocorrelations of a few
// levels only, so that equal heights and flat tops abound, with the energy
// prefix of a steady frame: the search settles on the lag the plain pass
// finds (the shortest peak within 10 % of the highest, from the first fall
// below zero on). That lag is checked by giving the search a second
// autocorrelation that holds only that peak and its two neighbours: the same
// lag yields the same pitch and confidence.
TEST(PitchDetectionSearch, TheSearchFindsTheLagOfAPlainPass) {
  const ::test::TestSeed seed(29);
  std::mt19937 random(seed.value());
  std::uniform_int_distribution<int> level(-2, 6);
  for (const uint32_t rate : {22050u, 44100u, 96000u}) {
    CorrectionEngine engine;
    setupEngine(engine, rate);
    const uint32_t n = engine.bufSize;
    const uint32_t m = n / 2;
    const uint32_t end =
        std::min(std::max(engine.detection.lagMax, n / 5 * 2), engine.detection.corrSize - 1);
    for (int round = 0; round < 200; ++round) {
      std::vector<float> r;
      r.push_back(1.0f);
      while (r.size() < n) r.push_back(0.125f * static_cast<float>(level(random)));
      uint32_t first = 1;
      while (first < end && r[first] >= 0.0f) ++first;
      const uint32_t begin = std::max(first, engine.detection.lagMin);
      const auto value = [&](const std::vector<float>& a, uint32_t lag) {
        return static_cast<float>(2.0 * m * static_cast<double>(a[lag]) / (2.0 * (m - lag)));
      };
      const auto isPeak = [&](const std::vector<float>& a, uint32_t lag) {
        return value(a, lag) > value(a, lag - 1) && value(a, lag) >= value(a, lag + 1) &&
               value(a, lag) > 0.0f;
      };
      float highest = 0.0f;
      for (uint32_t lag = begin; lag < end; ++lag) {
        if (isPeak(r, lag)) highest = std::max(highest, value(r, lag));
      }
      const float bar = std::max(engine.voicedThreshold, 0.9f * highest);
      uint32_t chosen = 0;
      for (uint32_t lag = begin; lag < end && chosen == 0; ++lag) {
        if (isPeak(r, lag) && value(r, lag) >= bar) chosen = lag;
      }
      if (chosen == 0 || chosen >= engine.detection.lagMax) continue;
      // 1 at lag 0 and a fall below zero where the search may start.
      std::vector<float> alone = {1.0f, -1.0f};
      alone.resize(n, 0.0f);
      for (uint32_t lag = chosen - 1; lag <= chosen + 1; ++lag) alone[lag] = r[lag];

      const auto search = [&](const std::vector<float>& a) {
        std::copy(a.begin(), a.end(), engine.detection.fftTime.get());
        for (uint32_t k = 0; k <= m; ++k) engine.detection.fftIm[k] = static_cast<float>(k);
        engine.inPitch = -100.0f;
        engine.confidence = 0.0f;
        choosePitch(engine);
        return std::pair(engine.inPitch, engine.confidence);
      };
      SCOPED_TRACE(testing::Message() << rate << " Hz, round " << round << ", lag " << chosen);
      ASSERT_EQ(search(r), search(alone));
      EXPECT_EQ(search(r).second, value(r, chosen));
    }
  }
}

}  // namespace
}  // namespace tonequiver
