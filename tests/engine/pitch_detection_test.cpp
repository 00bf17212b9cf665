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
#include "stages.h"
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

// What one analysis hop decided, and what the first search alone (choosePitch
// on the same autocorrelation, with its own confidence history) would have.
struct Hop {
  bool voiced;
  float pitch, confidence;
  bool firstVoiced;
  float firstPitch, firstConfidence;
};

// Feeds `signal` into inBuf as the block driver does and detects at every hop.
std::vector<Hop> detectHops(CorrectionEngine& engine, const std::vector<float>& signal) {
  std::vector<Hop> hops;
  const uint32_t hop = engine.bufSize / engine.overlap;
  float firstPitch = engine.inPitch;
  float firstConfidence = engine.confidence;
  for (const float sample : signal) {
    engine.inBuf[engine.inWrite] = sample;
    if (++engine.inWrite >= engine.bufSize) engine.inWrite = 0;
    if (engine.inWrite % hop != 0) continue;
    detectPitch(engine);
    const float pitch = engine.inPitch;
    const float confidence = engine.confidence;
    engine.inPitch = firstPitch;
    engine.confidence = firstConfidence;
    choosePitch(engine);
    firstPitch = engine.inPitch;
    firstConfidence = engine.confidence;
    hops.push_back({confidence >= engine.voicedThreshold, pitch, confidence,
                    firstConfidence >= engine.voicedThreshold, firstPitch, firstConfidence});
    engine.inPitch = pitch;
    engine.confidence = confidence;
  }
  return hops;
}

double centsBetween(float pitch, double frequency, double refA) {
  return 100.0 * static_cast<double>(pitch) - 1200.0 * std::log2(frequency / refA);
}

// A low voice's period peak, shrunk by the window's decay, loses the first
// search to short lags near its formant harmonics; the second search on the
// compensated autocorrelation finds it. Sung vowels 30 cents sharp from D2 to
// B2, also with a second harmonic twice as strong as the first: most hops are
// voiced, and each hop the second search voices is on the tone's own pitch,
// never an octave off. (Hops the first search voices keep its own result.)
TEST(PitchDetectionLowVoice, LowVowelsAreVoicedOnTheirOwnPitch) {
  struct Case {
    const char* note;
    double frequency;
    test::Vowel vowel;
    double secondHarmonic;
  };
  const double sharp = std::pow(2.0, 30.0 / 1200.0);
  const auto note = [&](int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0) * sharp;
  };
  const Case cases[] = {
      {"D2", note(-31), test::kAh, 1.0}, {"D2", note(-31), test::kOo, 4.0},
      {"D2", note(-31), test::kOh, 4.0}, {"E2", note(-29), test::kOh, 1.0},
      {"E2", note(-29), test::kAh, 4.0}, {"G2", note(-26), test::kOh, 1.0},
      {"G2", note(-26), test::kOo, 4.0}, {"A2", note(-24), test::kOh, 1.0},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.note << " " << c.vowel.name << ", second harmonic x" << c.secondHarmonic);
    CorrectionEngine engine;
    setupEngine(engine, 44100);
    const std::vector<Hop> hops =
        detectHops(engine, test::vowelTone(c.frequency, c.vowel, 88200, c.secondHarmonic));
    size_t voiced = 0;
    for (const Hop& hop : hops) {
      voiced += hop.voiced ? 1 : 0;
      if (hop.voiced && !hop.firstVoiced) {
        EXPECT_LT(std::fabs(centsBetween(hop.pitch, c.frequency, 440.0)), 8.0) << hop.pitch;
      }
    }
    EXPECT_GE(voiced, hops.size() / 2);
  }
}

// The second search only runs where the first leaves a hop unvoiced: every hop
// the first search voices keeps its pitch and confidence bit for bit, and a
// hop only the second search voices has reached the threshold. On noise it
// adds few voiced hops: none on silence or breath, few on white or rumbling
// low-passed noise.
TEST(PitchDetectionLowVoice, SecondSearchVoicesOnlyWhatTheFirstLeftUnvoiced) {
  constexpr double kRate = 44100.0;
  const size_t length = 20 * 44100;
  const ::test::TestSeed seed(20261225);
  std::mt19937 random(seed.value());
  const auto white = [&] { return static_cast<double>(random()) / 4294967296.0 - 0.5; };

  std::vector<float> whiteNoise(length), redNoise(length), rumble(length), breath(length);
  const std::vector<float> silence(length, 0.0f);
  // One-pole low-passes at 100 Hz and at 7 Hz.
  const double pole = std::exp(-2.0 * M_PI * 100.0 / kRate);
  const double rumblePole = std::exp(-2.0 * M_PI * 7.0 / kRate);
  double lowPassed = 0.0;
  double rumbling = 0.0;
  double previous = 0.0;
  for (size_t i = 0; i < length; ++i) {
    const double x = white();
    whiteNoise[i] = static_cast<float>(0.3 * x);
    lowPassed = pole * lowPassed + (1.0 - pole) * x;
    redNoise[i] = static_cast<float>(4.0 * lowPassed);
    rumbling = rumblePole * rumbling + (1.0 - rumblePole) * x;
    rumble[i] = static_cast<float>(20.0 * rumbling);
    // Breaths: hiss (first difference of white noise) in 0.4 s swells, once a second.
    const double t = std::fmod(static_cast<double>(i) / kRate, 1.0);
    const double swell = t < 0.4 ? std::sin(M_PI * t / 0.4) : 0.0;
    breath[i] = static_cast<float>(0.2 * swell * (x - previous));
    previous = x;
  }
  const std::vector<float> voice = test::voiceLike(length / 4);

  struct Case {
    const char* what;
    const std::vector<float>& signal;
    double maxVoicedShare;  // of all hops
    double maxAddedShare;   // voiced by the second search only
  };
  // The first search alone takes rumble for a voice on about a fifth of its
  // hops; only what the second search adds is bounded there (3 to 5 % over
  // seeds; without its start past the first zero crossing, over 20 %).
  const Case cases[] = {
      {"silence", silence, 0.0, 0.0},          {"breath", breath, 1.0, 0.0},
      {"white noise", whiteNoise, 0.02, 0.02}, {"low-passed noise", redNoise, 0.10, 0.10},
      {"rumble", rumble, 1.0, 0.07},           {"gliding voice", voice, 1.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CorrectionEngine engine;
    setupEngine(engine, 44100);
    const std::vector<Hop> hops = detectHops(engine, c.signal);
    size_t voiced = 0;
    size_t added = 0;
    for (const Hop& hop : hops) {
      if (hop.firstVoiced) {
        EXPECT_EQ(hop.pitch, hop.firstPitch);
        EXPECT_EQ(hop.confidence, hop.firstConfidence);
      } else if (hop.voiced) {
        EXPECT_GE(hop.confidence, engine.voicedThreshold);
        ++added;
      } else {
        EXPECT_EQ(hop.confidence, hop.firstConfidence);
      }
      voiced += hop.voiced ? 1 : 0;
    }
    const auto share = [&](size_t count) {
      return static_cast<double>(count) / static_cast<double>(hops.size());
    };
    EXPECT_LE(share(voiced), c.maxVoicedShare) << voiced << " of " << hops.size();
    EXPECT_LE(share(added), c.maxAddedShare) << added << " of " << hops.size();
  }
}

// detectPitch against the plain formulation of its autocorrelation: the whole
// frame windowed sample by sample, both transforms always run, the spectrum
// and the normalisation one element at a time; then the same two searches.
// The autocorrelation, the pitch and the confidence agree bit for bit at every
// rate, at every place of the buffer's wrap around the window's quarters, for
// voices, noise, silence, frames only the window's zero quarters see, tiny
// frames that the flush to zero silences, and full-range floats.
void detectPitchPlainly(CorrectionEngine& engine) {
  const uint32_t n = engine.bufSize;
  const uint32_t w = engine.inWrite;
  float* r = engine.fftTime.get();
  float* re = engine.fftRe.get();
  float* im = engine.fftIm.get();
  for (uint32_t i = 0; i <= w; ++i) r[i] = engine.inBuf[w - i] * engine.analysisWindow[i];
  for (uint32_t i = w + 1; i < n; ++i) r[i] = engine.inBuf[w + n - i] * engine.analysisWindow[i];
  engine.fft->forward(r, re, im);
  re[0] = 0.0f;
  im[0] = 0.0f;
  for (uint32_t k = 1; k < engine.corrSize; ++k) {
    const double a = static_cast<double>(re[k]);
    const double b = static_cast<double>(im[k]);
    re[k] = static_cast<float>(a * a + b * b);
    im[k] = 0.0f;
  }
  engine.fft->inverse(re, im, r);
  const float energy = r[0];
  const float scale = energy > 0.0f ? static_cast<float>(1.0 / static_cast<double>(energy)) : 0.0f;
  for (uint32_t i = 1; i < n; ++i)
    r[i] = scale > 0.0f && std::isfinite(scale) ? r[i] * scale : 0.0f;
  r[0] = 1.0f;
  choosePitch(engine);
  if (engine.confidence < engine.voicedThreshold) searchCompensatedPeak(engine);
}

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
          ASSERT_EQ(std::bit_cast<uint32_t>(engine.fftTime[i]),
                    std::bit_cast<uint32_t>(plain.fftTime[i]))
              << "lag " << i;
        }
        ASSERT_EQ(std::bit_cast<uint32_t>(engine.inPitch), std::bit_cast<uint32_t>(plain.inPitch));
        ASSERT_EQ(std::bit_cast<uint32_t>(engine.confidence),
                  std::bit_cast<uint32_t>(plain.confidence));
      }
    }
  }
}

// Both searches against a plain pass over the lags, on autocorrelations of a
// few levels only, so that equal heights and flat tops abound: each search
// settles on the lag the plain pass finds. That lag is checked by giving the
// search a second autocorrelation that holds only that peak and its two
// neighbours: the same lag yields the same pitch and confidence, any other
// lag a different confidence.
TEST(PitchDetectionSearch, EachSearchFindsTheLagOfAPlainPass) {
  const ::test::TestSeed seed(29);
  std::mt19937 random(seed.value());
  std::uniform_int_distribution<int> level(-2, 6);
  for (const uint32_t rate : {22050u, 44100u, 96000u}) {
    CorrectionEngine engine;
    setupEngine(engine, rate);
    const uint32_t n = engine.bufSize;
    for (int round = 0; round < 200; ++round) {
      std::vector<float> r;
      r.push_back(1.0f);
      while (r.size() < n) r.push_back(0.125f * static_cast<float>(level(random)));
      const bool compensated = round % 2 == 1;
      // The compensated search starts after the first fall below zero.
      uint32_t begin = std::max(engine.lagMin, 1u);
      if (compensated) {
        uint32_t first = 1;
        while (first < engine.lagMax && r[first] >= 0.0f) ++first;
        begin = std::max(first, engine.lagMin);
      }
      const auto value = [&](const std::vector<float>& a, uint32_t lag) {
        return compensated ? a[lag] * engine.windowAcfInv[lag] : a[lag];
      };
      float best = 0.0f;
      uint32_t bestLag = 0;
      for (uint32_t lag = begin; lag < engine.lagMax; ++lag) {
        const float at = value(r, lag);
        if (at > value(r, lag - 1) && at >= value(r, lag + 1) && at > best) {
          best = at;
          bestLag = lag;
        }
      }
      ASSERT_GT(bestLag, 0u);
      // 1 at lag 0; where the compensated search starts, a fall below zero.
      std::vector<float> alone = {1.0f, compensated ? -1.0f : 0.0f};
      alone.resize(n, 0.0f);
      for (uint32_t lag = bestLag - 1; lag <= bestLag + 1; ++lag) alone[lag] = r[lag];

      const auto search = [&](const std::vector<float>& a) {
        std::copy(a.begin(), a.end(), engine.fftTime.get());
        engine.inPitch = -100.0f;
        engine.confidence = 0.0f;
        if (compensated) {
          searchCompensatedPeak(engine);
        } else {
          choosePitch(engine);
        }
        return std::pair(engine.inPitch, engine.confidence);
      };
      SCOPED_TRACE(testing::Message() << rate << " Hz, round " << round << ", lag " << bestLag);
      ASSERT_EQ(search(r), search(alone));
      if (compensated) {
        EXPECT_EQ(search(r).second, best >= engine.voicedThreshold ? best : 0.0f);
      } else {
        EXPECT_EQ(search(r).second, best * engine.windowAcfInv[bestLag]);
      }
    }
  }
}

}  // namespace
}  // namespace tonequiver
