// Formant correction heard from outside, on short steady vowels moved by
// "Pitch shift" at "Correction strength" 0: with the correction on, most of
// the envelope stays where the voice had it; with it off, it moves with the
// pitch. A take 20 dB below full scale keeps its envelope as a normalised one
// does: the analysis' regulariser follows the voice's level; and a voice above
// 250 Hz keeps it too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "block_driver.h"
#include "correction_engine.h"
#include "kept_measure.h"
#include "stages.h"
#include "vowel_envelope.h"

namespace tonequiver::formant_keep {
namespace {

// The vowel through the engine, all notes in the scale, no correction pull:
// the pitch moves by exactly `semitones`.
std::vector<double> shifted(const std::vector<double>& input, uint32_t rate, int32_t semitones,
                            int32_t formantCorrection) {
  CorrectionEngine engine;
  setupEngine(engine, rate);
  for (int32_t& note : engine.paramNotes) note = 0;
  engine.paramRefA = 440.0f;
  engine.paramStrength = 0.0f;
  engine.paramPull = 0.0f;
  engine.paramLfoDepth = 0.0f;
  engine.paramShift = static_cast<float>(semitones);
  engine.paramFormantCorrection = formantCorrection;
  engine.paramMix = 1.0f;
  std::vector<double> left(input.size()), right(input.size());
  constexpr size_t kBlock = 512;
  for (size_t start = 0; start < input.size(); start += kBlock) {
    const auto count = static_cast<uint32_t>(std::min(kBlock, input.size() - start));
    processBlock(engine, input.data() + start, left.data() + start, right.data() + start, count);
  }
  // The measure reads the middle of the clip, past the engine's latency.
  const size_t latency = engine.bufSize - 1;
  return std::vector<double>(right.begin() + static_cast<std::ptrdiff_t>(latency), right.end());
}

TEST(FormantKept, CorrectionKeepsTheEnvelopeWhereTheVoiceHadIt) {
  const struct {
    const char* vowel;
    const char* width;
    double hz;
    uint32_t rate;
    double peak;
    double leastKept;
  } vowels[] = {{"eh", "wide", 120.0, 44100, 0.9, 0.6},
                {"ee", "narrow", 150.0, 44100, 0.9, 0.6},
                {"eh", "wide", 120.0, 44100, 0.09, 0.6},
                // Above 250 Hz the estimate must model the envelope between the
                // sparse harmonics, not the harmonics.
                {"ah", "narrow", 330.0, 48000, 0.9, 0.75},
                {"eh", "narrow", 300.0, 44100, 0.9, 0.75}};
  for (const auto& v : vowels) {
    const VowelEnvelope envelope = vowelEnvelope(v.vowel, v.width);
    const std::vector<double> input =
        steadyVowel(envelope, v.hz, static_cast<int>(v.rate), 1.5 + 2047.0 / v.rate, v.peak);
    for (const int32_t semitones : {-5, 5}) {
      SCOPED_TRACE(std::string(v.vowel) + " " + v.width + " at peak " + std::to_string(v.peak) +
                   ", " + std::to_string(semitones));
      const KeptResult on = measureKept(envelope, shifted(input, v.rate, semitones, 1),
                                        static_cast<int>(v.rate), v.hz, semitones);
      const KeptResult off = measureKept(envelope, shifted(input, v.rate, semitones, 0),
                                         static_cast<int>(v.rate), v.hz, semitones);
      // The shift is relative to the detected pitch, which may read a
      // fraction of a semitone off a low voice.
      EXPECT_NEAR(on.pitchShiftSemitones, semitones, 0.6);
      EXPECT_GE(on.kept, v.leastKept);
      EXPECT_LE(std::fabs(off.kept), 0.1);
    }
  }
}

// The envelope is read at the harmonics, so the fundamental must be read
// where it is: a voice whose power lies in its first harmonic once read up to
// 3 % off, and its upper harmonics between the lines; within 0.3 % (5 cents)
// every harmonic in the band is read on its line.
TEST(FormantKept, ReadsTheFundamentalOfAVoiceWhosePowerIsInItsFirstHarmonic) {
  const struct {
    const char* vowel;
    const char* width;
    double hz;
    int rate;
  } voices[] = {{"ee", "narrow", 220.0, 48000},
                {"oo", "narrow", 294.0, 96000},
                {"ee", "wide", 110.0, 44100},
                {"ah", "wide", 180.0, 44100}};
  for (const auto& v : voices) {
    SCOPED_TRACE(std::string(v.vowel) + " " + v.width + " at " + std::to_string(v.hz));
    const std::vector<double> vowel =
        steadyVowel(vowelEnvelope(v.vowel, v.width), v.hz, v.rate, 1.0, 0.5);
    for (const double guess : {v.hz * 0.96, v.hz, v.hz * 1.04}) {
      EXPECT_NEAR(measureHarmonics(vowel, v.rate, guess).fundamentalHz, v.hz, v.hz * 0.003);
    }
  }
}

// A move is read where the misfit has its least; an envelope moved beyond
// the scales searched fits best at the search's edge, which is no reading.
TEST(FormantKept, ReadsAMoveAndNoMoveBeyondTheSearch) {
  const VowelEnvelope vowel = vowelEnvelope("eh", "wide");
  const std::vector<double> input = steadyVowel(vowel, 150.0, 44100, 1.0, 0.5);
  for (const double move : {-4.0, 4.0, 10.0}) {
    SCOPED_TRACE(move);
    VowelEnvelope moved = vowel;
    for (Resonance& r : moved.resonances) {
      const double scale = std::exp2(move / 12.0);
      r.hz *= scale;
      r.wideHz *= scale;
    }
    const KeptResult result =
        measureKept(input, steadyVowel(moved, 150.0, 44100, 1.0, 0.5), 44100, 150.0, 0.0);
    if (std::fabs(move) <= 7.0) {
      EXPECT_NEAR(result.formantShiftSemitones, move, 0.3);
    } else {
      EXPECT_TRUE(std::isnan(result.formantShiftSemitones));
      EXPECT_TRUE(std::isnan(result.kept));
    }
  }
}

}  // namespace
}  // namespace tonequiver::formant_keep
