// Hard tune holds the sounding note: a voice whose vibrato crosses the
// midpoint between two notes keeps one target from start to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "block_driver.h"
#include "correction_engine.h"
#include "sung_vowel.h"

namespace tonequiver {
namespace {

constexpr uint32_t kRate = 44100;

struct HopTargets {
  std::set<float> voiced;  // the targets of every voiced hop after the onset
  int voicedHops = 0;
  // The voiced targets rounded to whole semitones, and how many hops had a
  // target between two notes (a hop can land within the hard step itself).
  std::set<float> notes;
  int betweenNotes = 0;
};

// `input` through hard tune to the chromatic scale, one hop per block, with
// the target of each voiced hop from `fromSecond` on.
HopTargets hardTuneTargets(const std::vector<double>& input, int formantCorrection,
                           double fromSecond) {
  CorrectionEngine engine;
  setupEngine(engine, kRate);
  for (int32_t& note : engine.paramNotes) note = 1;
  engine.paramStrength = 1.0f;
  engine.paramSmooth = 0.0f;
  engine.paramFormantCorrection = formantCorrection;
  const uint32_t hop = hopSize(engine);
  std::vector<double> left(hop), right(hop);
  HopTargets targets;
  for (size_t start = 0; start + hop <= input.size(); start += hop) {
    processBlock(engine, input.data() + start, left.data(), right.data(), hop);
    if (static_cast<double>(start) < fromSecond * kRate) continue;
    if (engine.confidence < engine.voicedThreshold) continue;
    targets.voiced.insert(engine.target.outPitch);
    ++targets.voicedHops;
    const float note = std::round(engine.target.outPitch);
    targets.notes.insert(note);
    if (std::fabs(engine.target.outPitch - note) > 1e-4f) ++targets.betweenNotes;
  }
  return targets;
}

// A B4 sung 30 cents flat with a 40-cent vibrato reaches 70 cents below B4,
// 20 past the midpoint to Bb4, on every vibrato cycle: the target stays B4
// (2 semitones above A 440) on every voiced hop. Without the hold it toggled
// between B4 and Bb4 at the vibrato's rate.
TEST(NoteHoldTest, AVibratoAcrossTheMidpointKeepsOneNote) {
  testutil::SungVowel vowel;
  vowel.rate = kRate;
  vowel.hz = 493.88;
  vowel.cents = -30.0;
  vowel.vibratoCents = 40.0;
  vowel.seconds = 3.0;
  vowel.formants = {{750.0, 60.0}, {1150.0, 70.0}, {2600.0, 90.0}};
  const std::vector<double> input = testutil::sungVowel(vowel);
  for (const int formant : {0, 1}) {
    SCOPED_TRACE(formant ? "formant correction on" : "formant correction off");
    const HopTargets targets = hardTuneTargets(input, formant, 0.1);
    EXPECT_GT(targets.voicedHops, 200);
    EXPECT_EQ(targets.voiced, (std::set<float>{2.0f}));
  }
}

// The hold does not keep a note the voice has left: a glide of a whole tone
// takes every semitone on its way, up and down, by single steps (a hop may
// land inside a step, at most once for each of the four changes).
TEST(NoteHoldTest, AGlideStillMovesFromNoteToNote) {
  std::vector<double> input(static_cast<size_t>(4 * kRate));
  double phase = 0.0;
  for (size_t i = 0; i < input.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // 220 Hz up to 246.94 Hz over 2 s, then back down.
    const double semitones = 2.0 * (t < 2.0 ? t / 2.0 : (4.0 - t) / 2.0);
    phase += 220.0 * std::exp2(semitones / 12.0) / kRate;
    double x = 0.0;
    for (int h = 1; h <= 8; ++h) x += std::sin(2.0 * M_PI * h * phase) / h;
    input[i] = 0.3 * x;
  }
  const HopTargets targets = hardTuneTargets(input, 0, 0.1);
  EXPECT_EQ(targets.notes, (std::set<float>{-12.0f, -11.0f, -10.0f}));
  EXPECT_LE(targets.betweenNotes, 4);
}

}  // namespace
}  // namespace tonequiver
