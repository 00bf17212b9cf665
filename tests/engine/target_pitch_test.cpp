// Target pitch: scale tables, correction, shift, rotation, LFO, limits and the
// phase increments handed to the shifter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <utility>
#include <vector>

#include "correction_engine.h"
#include "stages.h"

namespace tonequiver {
namespace {

constexpr uint32_t kRate = 44100;
constexpr int32_t kOut = -1;
constexpr int32_t kIn = 0;
constexpr int32_t kSnap = 1;

// Indices of the notes A, B, C, D, E, F, G.
constexpr int kWhiteNotes[] = {0, 2, 3, 5, 7, 8, 10};

// A few single-precision roundings of values below 32 semitones.
constexpr float kRoundingTolerance = 4e-6f;

class TargetPitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setupEngine(engine, kRate);
    engine.refA = 440.0f;
    engine.paramStrength = 1.0f;
    // Every hop voiced, by a voice that has sung for a while.
    engine.confidence = 1.0f;
    engine.target.holdVoicedHops = static_cast<int32_t>(engine.overlap);
    useNotes(kIn);
  }

  void useNotes(int32_t state) {
    for (int32_t& note : engine.paramNotes) note = state;
  }

  // A, B, C, D, E, F, G snap; the other five are out.
  void useWhiteScale() {
    useNotes(kOut);
    for (int k : kWhiteNotes) engine.paramNotes[k] = kSnap;
  }

  // One block start and one hop for the detected pitch `inPitch`, with no
  // note held from an earlier hop.
  float target(float inPitch) {
    engine.target.heldNote = kNoHeldNote;
    return nextTarget(inPitch);
  }

  // The same, holding the note the earlier hops left.
  float nextTarget(float inPitch) {
    prepareScale(engine);
    engine.inPitch = inPitch;
    updateTargetPitch(engine);
    return engine.target.outPitch;
  }

  // Target of one hop at the reference pitch with the LFO at `phase`; a rate
  // of 0 keeps the phase where the test puts it.
  float targetAtLfoPhase(float phase) {
    engine.paramLfoRate = 0.0f;
    engine.target.lfoPhase = phase;
    return target(0.0f);
  }

  // Unquantised, in a scale that corrects nothing, the target is 2 x lfoValue.
  float lfoValueAt(float phase) { return targetAtLfoPhase(phase) / 2.0f; }

  CorrectionEngine engine;
};

TEST_F(TargetPitchTest, ScaleTablesNumberTheNotesInTheScale) {
  useWhiteScale();
  engine.paramRotate = -3;
  engine.paramSmooth = 0.5f;
  prepareScale(engine);
  EXPECT_EQ(engine.target.scaleSize, 7);
  EXPECT_EQ(engine.target.rotateSteps, 4);
  EXPECT_EQ(engine.target.smoothWidth, 0.4f);
  const int32_t toDegree[12] = {0, -1, 1, 2, -1, 3, -1, 4, 5, -1, 6, -1};
  const int32_t toNote[12] = {0, 2, 3, 5, 7, 8, 10, -1, -1, -1, -1, -1};
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(engine.target.noteToDegree[k], toDegree[k]) << k;
    EXPECT_EQ(engine.target.degreeToNote[k], toNote[k]) << k;
    EXPECT_EQ(engine.target.noteState[k], engine.paramNotes[k]) << k;
  }
}

TEST_F(TargetPitchTest, EmptyScaleActsAsChromaticSnapForTheBlockOnly) {
  useNotes(kOut);
  engine.paramRotate = 3;
  prepareScale(engine);
  EXPECT_EQ(engine.target.scaleSize, 12);
  EXPECT_EQ(engine.target.rotateSteps, 3);
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(engine.target.noteState[k], kSnap);
    EXPECT_EQ(engine.target.noteToDegree[k], k);
    EXPECT_EQ(engine.target.degreeToNote[k], k);
    EXPECT_EQ(engine.paramNotes[k], kOut);
  }
}

TEST_F(TargetPitchTest, RotationFoldsIntoTheScaleSize) {
  struct Case {
    int32_t notesIn;
    int32_t rotate;
    int32_t steps;
  };
  for (const Case& c : {Case{1, -3, 0}, Case{1, 3, 0}, Case{2, -3, 1}, Case{2, 3, 1},
                        Case{3, -1, 2}, Case{5, 2, 2}, Case{12, -2, 10}}) {
    useNotes(kOut);
    for (int k = 0; k < c.notesIn; ++k) engine.paramNotes[k] = kIn;
    engine.paramRotate = c.rotate;
    prepareScale(engine);
    EXPECT_EQ(engine.target.rotateSteps, c.steps) << c.notesIn << " notes, rotate " << c.rotate;
  }
}

// The scales the correction cases use.
enum class Scale {
  kChromaticIn,  // every note in, none snaps
  kAllOut,       // no note in: chromatic snap for the block
  kWhite,        // A, B, C, D, E, F, G snap
  kWhiteEIn,     // the same with E in instead of snapping
  kAOnlyIn,      // A in, every other note out
  kAOnlySnap,    // A snaps, every other note out
};

// One hop: the settings, the detected pitch and the target it gives. An exact
// case compares for equality; the others allow a few roundings.
struct CorrectionCase {
  const char* what;
  Scale scale;
  float in;
  float expected;
  bool exact = true;
  float strength = 1.0f;
  int32_t rotate = 0;
  float shift = 0.0f;
  float pull = 0.0f;
  float fixedPitch = 0.0f;
};

std::ostream& operator<<(std::ostream& out, const CorrectionCase& c) {
  return out << c.what << ": inPitch " << c.in;
}

class TargetPitchCorrectionTest : public TargetPitchTest,
                                  public ::testing::WithParamInterface<CorrectionCase> {
 protected:
  void useScale(Scale scale) {
    switch (scale) {
      case Scale::kChromaticIn:
        useNotes(kIn);
        break;
      case Scale::kAllOut:
        useNotes(kOut);
        break;
      case Scale::kWhite:
        useWhiteScale();
        break;
      case Scale::kWhiteEIn:
        useWhiteScale();
        engine.paramNotes[7] = kIn;
        break;
      case Scale::kAOnlyIn:
      case Scale::kAOnlySnap:
        useNotes(kOut);
        engine.paramNotes[0] = scale == Scale::kAOnlyIn ? kIn : kSnap;
        break;
    }
  }
};

TEST_P(TargetPitchCorrectionTest, GivesTheTarget) {
  const CorrectionCase& c = GetParam();
  useScale(c.scale);
  engine.paramStrength = c.strength;
  engine.paramRotate = c.rotate;
  engine.paramShift = c.shift;
  engine.paramPull = c.pull;
  engine.paramFixedPitch = c.fixedPitch;
  if (c.exact) {
    EXPECT_EQ(target(c.in), c.expected);
  } else {
    EXPECT_NEAR(target(c.in), c.expected, kRoundingTolerance);
  }
}

// Fields after `expected`: exact, strength, rotate, shift, pull, fixedPitch.
const CorrectionCase kCorrectionCases[] = {
    // The nearer scale note; a pitch exactly midway between two (-1 between G
    // and A, 6 between D and E) stays.
    {"white snap", Scale::kWhite, 0.9f, 0.0f},
    {"white snap", Scale::kWhite, 1.1f, 2.0f},
    {"white snap", Scale::kWhite, 2.4f, 2.0f},
    {"white snap", Scale::kWhite, 2.6f, 3.0f},
    {"white snap", Scale::kWhite, -0.6f, 0.0f},
    {"white snap", Scale::kWhite, -2.9f, -2.0f},
    {"white snap, midway", Scale::kWhite, -1.0f, -1.0f},
    {"white snap, midway", Scale::kWhite, 6.0f, 6.0f},
    {"white snap", Scale::kWhite, 13.1f, 14.0f},
    {"white snap", Scale::kWhite, -20.2f, -21.0f},
    {"white snap", Scale::kWhite, 6.1f, 7.0f},
    {"white snap", Scale::kWhite, 11.4f, 12.0f},
    // Notes in the scale without snap leave the pitch alone; rotation changes
    // nothing on a chromatic scale.
    {"chromatic in", Scale::kChromaticIn, 0.3f, 0.3f, false, 1.0f, 2},
    {"chromatic in", Scale::kChromaticIn, 0.7f, 0.7f, false, 1.0f, 2},
    {"chromatic in", Scale::kChromaticIn, 5.55f, 5.55f, false, 1.0f, 2},
    {"chromatic in", Scale::kChromaticIn, -0.3f, -0.3f, false, 1.0f, 2},
    {"chromatic in", Scale::kChromaticIn, -13.7f, -13.7f, false, 1.0f, 2},
    {"chromatic in", Scale::kChromaticIn, 11.99f, 11.99f, false, 1.0f, 2},
    {"chromatic in", Scale::kChromaticIn, -30.25f, -30.25f, false, 1.0f, 2},
    // No note in the scale: every semitone snaps.
    {"all out", Scale::kAllOut, 0.3f, 0.0f},
    {"all out", Scale::kAllOut, 0.7f, 1.0f},
    {"all out", Scale::kAllOut, -0.3f, 0.0f},
    {"all out", Scale::kAllOut, -5.6f, -6.0f},
    {"all out", Scale::kAllOut, 17.45f, 17.0f},
    // Strength moves part of the way to the scale note.
    {"half strength", Scale::kAllOut, 0.3f, 0.15f, false, 0.5f},
    {"half strength", Scale::kAllOut, 4.8f, 4.9f, false, 0.5f},
    // On the side of the midpoint nearer a note that is only in, nothing is
    // corrected (E in, F snaps).
    {"E in, F snaps", Scale::kWhiteEIn, 7.7f, 8.0f},
    {"E in, F snaps", Scale::kWhiteEIn, 7.2f, 7.2f, false},
    // Rotation keeps the first note and shifts the pattern of intervals.
    {"rotated white", Scale::kWhite, 0.0f, 0.0f, true, 1.0f, 2},
    {"rotated white", Scale::kWhite, 2.0f, 2.0f, true, 1.0f, 2},
    {"rotated white", Scale::kWhite, 3.0f, 4.0f, true, 1.0f, 2},
    {"rotated white", Scale::kWhite, 8.0f, 9.0f, true, 1.0f, 2},
    {"rotated white", Scale::kWhite, 10.0f, 11.0f, true, 1.0f, 2},
    {"rotated white", Scale::kWhite, 12.0f, 12.0f, true, 1.0f, 2},
    // The shift counts scale steps; in a one-note scale each step is an
    // octave, and the pitch snaps to A first because every neighbour is out.
    {"white shift +1", Scale::kWhite, 0.0f, 2.0f, true, 1.0f, 0, 1.0f},
    {"white shift +1", Scale::kWhite, 7.0f, 8.0f, true, 1.0f, 0, 1.0f},
    {"white shift +1", Scale::kWhite, 8.0f, 10.0f, true, 1.0f, 0, 1.0f},
    {"white shift +1", Scale::kWhite, 10.0f, 12.0f, true, 1.0f, 0, 1.0f},
    {"white shift -7", Scale::kWhite, 5.0f, -7.0f, true, 1.0f, 0, -7.0f},
    {"A only, shift +1", Scale::kAOnlyIn, 0.0f, 12.0f, true, 1.0f, 0, 1.0f},
    {"A only, shift +1", Scale::kAOnlyIn, 0.4f, 12.0f, true, 1.0f, 0, 1.0f},
    {"A only, shift -2", Scale::kAOnlyIn, 0.0f, -24.0f, true, 1.0f, 0, -2.0f},
    // The pull moves toward the fixed pitch.
    {"full pull", Scale::kChromaticIn, 5.0f, -7.0f, true, 1.0f, 0, 0.0f, 1.0f, -7.0f},
    {"quarter pull", Scale::kChromaticIn, 5.0f, 2.0f, true, 1.0f, 0, 0.0f, 0.25f, -7.0f},
    // The target is limited to 24 above and -48 below the reference.
    {"upper limit", Scale::kChromaticIn, 30.0f, 24.0f},
    {"below the upper limit", Scale::kChromaticIn, 23.5f, 23.5f, false},
    {"above the lower limit", Scale::kChromaticIn, 0.0f, -47.0f, true, 1.0f, 0, -12.0f, 1.0f,
     -35.0f},
    {"lower limit", Scale::kAOnlySnap, 0.0f, -48.0f, true, 1.0f, 0, -12.0f, 1.0f, -36.0f},
};

INSTANTIATE_TEST_SUITE_P(Cases, TargetPitchCorrectionTest, ::testing::ValuesIn(kCorrectionCases));

TEST_F(TargetPitchTest, SmoothnessReplacesTheStepByASineTransition) {
  useNotes(kOut);
  engine.paramSmooth = 1.0f;
  // 0.5 - 0.5 sin(0.3125 pi): a quarter step from the midpoint over a width of 0.8.
  EXPECT_NEAR(target(0.25f), 0.084265f, 1e-6);
  EXPECT_NEAR(target(0.5f), 0.5f, 1e-7);
  EXPECT_NEAR(target(0.75f), 0.915735f, 1e-6);
  // A whole tone (C to D, Db out): the same curve over twice the semitones.
  useWhiteScale();
  EXPECT_NEAR(target(3.5f), 3.0 + 2.0 * (0.5 - 0.5 * std::sin(M_PI * 0.25 / 0.8)), 2e-6);
  // A minor third (A to C, nothing else in the scale): still twice the width,
  // the quarter step from the midpoint is 1.5 times as far along the curve.
  useNotes(kOut);
  engine.paramNotes[0] = kSnap;
  engine.paramNotes[3] = kSnap;
  EXPECT_NEAR(target(0.75f), 3.0 * (0.5 - 0.5 * std::sin(M_PI * 0.25 * 1.5 / 0.8)), 2e-6);
}

// A pitch nothing corrects, shifts or moves comes back bit for bit, so that
// the pitch ratio is exactly 1: every note "in" (with any rotation), and a
// seven-note scale at strength 0, which a rotation would move, without it.
TEST_F(TargetPitchTest, AnUncorrectedPitchIsKeptExactly) {
  const float pitches[] = {-30.7123f, -24.0f, -12.3f,  -7.77f,    -0.3f, -1e-6f,
                           0.0f,      0.51f,  5.4321f, 11.99999f, 19.1f};
  for (const int32_t rotate : {0, 2}) {
    engine.paramRotate = rotate;
    for (const float pitch : pitches) EXPECT_EQ(target(pitch), pitch) << pitch << " " << rotate;
  }
  engine.paramRotate = 0;
  useWhiteScale();
  engine.paramStrength = 0.0f;
  for (const float pitch : pitches) EXPECT_EQ(target(pitch), pitch) << pitch;
}

// Hard tune holds the note it has until the pitch passes the midpoint to the
// neighbour by a quarter of a semitone; hop after hop, each pitch gives its
// target.
struct HoldCase {
  const char* name;
  bool whiteScale;  // A B C D E F G snap, the rest out; otherwise every note snaps
  int32_t inNote;   // a note set to "in" instead (-1: none)
  float shift;
  std::vector<std::pair<float, float>> hops;  // detected pitch, target
};

std::ostream& operator<<(std::ostream& out, const HoldCase& c) {
  return out << c.name;
}

class TargetPitchHoldTest : public TargetPitchTest,
                            public ::testing::WithParamInterface<HoldCase> {};

TEST_P(TargetPitchHoldTest, KeepsTheHeldNoteWithinTheMargin) {
  const HoldCase& c = GetParam();
  useNotes(kOut);
  if (c.whiteScale) useWhiteScale();
  if (c.inNote >= 0) engine.paramNotes[c.inNote] = kIn;
  engine.paramShift = c.shift;
  engine.target.heldNote = kNoHeldNote;
  for (const auto& [pitch, expected] : c.hops) {
    EXPECT_NEAR(nextTarget(pitch), expected, kRoundingTolerance) << "pitch " << pitch;
  }
}

const HoldCase kHoldCases[] = {
    {"semitone up and back",
     false,
     -1,
     0.0f,
     {{0.3f, 0.0f}, {0.7f, 0.0f}, {0.76f, 1.0f}, {0.3f, 1.0f}, {0.24f, 0.0f}}},
    // C to D: the same quarter semitone, half a position step.
    {"whole tone",
     true,
     -1,
     0.0f,
     {{3.9f, 3.0f}, {4.2f, 3.0f}, {4.3f, 5.0f}, {3.8f, 5.0f}, {3.7f, 3.0f}}},
    // E "in" keeps its side uncorrected, held as long as F is not reached.
    {"in beside snap",
     true,
     7,
     0.0f,
     {{7.2f, 7.2f}, {7.7f, 7.7f}, {7.8f, 8.0f}, {7.4f, 8.0f}, {7.2f, 7.2f}}},
    {"far move takes the nearer note",
     false,
     -1,
     0.0f,
     {{0.3f, 0.0f}, {5.7f, 6.0f}, {5.3f, 6.0f}, {-7.6f, -8.0f}}},
    // One scale step up from the held note: C held shifts to D, D to E.
    {"shift moves the held note", true, -1, 1.0f, {{3.9f, 5.0f}, {4.2f, 5.0f}, {4.3f, 7.0f}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TargetPitchHoldTest, ::testing::ValuesIn(kHoldCases));

// A note's first hops bind no hold: an onset read 47 cents below F5 by a voice
// that then sings 30 cents above E5 lands on E5 (held from the onset, it would
// stay on F5, 70 cents away, for the whole note). Hops left unvoiced in the
// middle of a note keep the hold, and so do the voiced hops after them, until
// a gap as long as the frame.
TEST_F(TargetPitchTest, HoldWaitsForTheVoiceToSettle) {
  useNotes(kSnap);
  engine.target.heldNote = kNoHeldNote;
  engine.confidence = 0.0f;
  for (uint32_t hop = 0; hop < engine.overlap; ++hop) nextTarget(0.0f);  // silence before the note
  engine.confidence = 1.0f;
  EXPECT_NEAR(nextTarget(7.53f), 8.0f, kRoundingTolerance);  // onset, F5 - 47
  EXPECT_NEAR(nextTarget(7.34f), 7.0f, kRoundingTolerance);
  for (int hop = 0; hop < 10; ++hop) EXPECT_NEAR(nextTarget(7.30f), 7.0f, kRoundingTolerance);
  EXPECT_NEAR(nextTarget(7.70f), 7.0f, kRoundingTolerance);  // held through a vibrato's crest
  const auto frameHops = static_cast<int>(engine.overlap);
  for (int gap = 1; gap <= frameHops; ++gap) {
    engine.confidence = 0.0f;
    for (int hop = 0; hop < gap; ++hop) {
      EXPECT_NEAR(nextTarget(7.70f), 7.0f, kRoundingTolerance) << "a dropout keeps it";
    }
    engine.confidence = 1.0f;
    const float expected = gap < frameHops ? 7.0f : 8.0f;
    EXPECT_NEAR(nextTarget(7.70f), expected, kRoundingTolerance) << "after a gap of " << gap;
    engine.target.heldNote = 7;
    for (int hop = 0; hop < frameHops; ++hop) nextTarget(7.30f);
  }
}

// With smoothness the held note moves the whole transition by the margin
// (less where the transition would not reach the next note): from a pitch on
// a note, the target is continuous up and down and lags behind the pitch on
// each way.
TEST_F(TargetPitchTest, HoldKeepsTheSmoothTransitionContinuous) {
  useNotes(kOut);
  for (const float smooth : {0.0f, 0.3f, 1.0f}) {
    SCOPED_TRACE(smooth);
    engine.paramSmooth = smooth;
    engine.target.heldNote = kNoHeldNote;
    float previous = nextTarget(0.0f);
    float largestStep = 0.0f;
    // Pitches from..to in thousandths of a semitone, one hop each; returns
    // the target at the midpoint 0.5 on the way.
    const auto sweep = [&](int from, int to) {
      float atMidpoint = 0.0f;
      for (int i = from; i != to + (to > from ? 1 : -1); i += to > from ? 1 : -1) {
        const float target = nextTarget(static_cast<float>(i) / 1000.0f);
        largestStep = std::max(largestStep, std::fabs(target - previous));
        previous = target;
        if (i == 500) atMidpoint = target;
      }
      return atMidpoint;
    };
    const float up = sweep(1, 1000);
    EXPECT_EQ(previous, 1.0f);
    sweep(1001, 1200);
    const float down = sweep(1199, 0);
    EXPECT_EQ(previous, 0.0f);
    EXPECT_LT(up, 0.5f);
    EXPECT_GT(down, 0.5f);
    // Hard tune steps by one note; a transition of 0.24 semitones or more
    // moves by at most its slope (pi/2 over the width) times 0.001.
    EXPECT_LE(largestStep, smooth == 0.0f ? 1.0f : 0.007f);
  }
}

// A pitch rounding to just below a multiple of 12 (or of the scale size) is
// taken as the first note (degree) of the next octave, not as note 12.
TEST_F(TargetPitchTest, PositionsRoundingUpToAWholeOctaveBelongToTheNextOctave) {
  const float tiny = -1e-9f;
  EXPECT_NEAR(target(tiny), 0.0f, kRoundingTolerance);  // x rounds to 12
  engine.paramShift = tiny;
  EXPECT_NEAR(target(0.0f), 0.0f, kRoundingTolerance);  // y rounds to 12
  useWhiteScale();
  EXPECT_NEAR(target(0.0f), 0.0f, kRoundingTolerance);  // y rounds to 7
  // The correction leaves the position (0, rounded) where it is: the pitch,
  // a hair below A, is kept as it is.
  engine.paramShift = 0.0f;
  EXPECT_EQ(target(tiny), tiny);
}

TEST_F(TargetPitchTest, PhaseIncrementsFollowDetectedAndTargetPitch) {
  engine.paramFixedPitch = 12.0f;
  engine.paramPull = 1.0f;
  target(0.0f);
  EXPECT_EQ(engine.inPhaseInc, 440.0 / 44100.0);
  EXPECT_EQ(engine.outPhaseInc, 880.0 / 44100.0);
  EXPECT_EQ(engine.phaseIncRatio, 2.0);

  engine.paramPull = 0.0f;
  engine.refA = 432.0f;
  target(-9.3f);
  const double expected = std::pow(2.0, -9.3 / 12.0) * 432.0 / 44100.0;
  // The power is single precision.
  EXPECT_NEAR(engine.inPhaseInc / expected, 1.0, 3e-7);
  EXPECT_NEAR(engine.phaseIncRatio, 1.0, 1e-6);
  EXPECT_EQ(engine.phaseIncRatio, engine.outPhaseInc / engine.inPhaseInc);
}

TEST_F(TargetPitchTest, UnusablePitchKeepsThePreviousHop) {
  engine.paramLfoDepth = 0.5f;
  target(3.3f);
  const float pitch = engine.target.outPitch;
  const float phase = engine.target.lfoPhase;
  const double inInc = engine.inPhaseInc;
  const double outInc = engine.outPhaseInc;
  const double ratio = engine.phaseIncRatio;
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity(), 1e30f, -500.0f}) {
    target(bad);
    EXPECT_EQ(engine.target.outPitch, pitch) << bad;
    EXPECT_EQ(engine.target.lfoPhase, phase) << bad;
    EXPECT_EQ(engine.inPhaseInc, inInc) << bad;
    EXPECT_EQ(engine.outPhaseInc, outInc) << bad;
    EXPECT_EQ(engine.phaseIncRatio, ratio) << bad;
  }
  engine.paramPull = 1.0f;  // a usable pulled pitch does not rescue a broken detection
  target(1e30f);
  EXPECT_EQ(engine.target.outPitch, pitch);
  engine.paramPull = 0.0f;
  target(-2.0f);
  EXPECT_NE(engine.target.outPitch, pitch);
  EXPECT_NE(engine.target.lfoPhase, phase);
}

TEST_F(TargetPitchTest, LfoAdvancesOncePerHop) {
  struct Case {
    float rateHz;
    float inc;
    float tolerance;
  };
  for (const Case& c : {Case{0.05f, 0.00058050f, 1e-8f}, Case{10.0f, 0.11610f, 1e-5f}}) {
    engine.paramLfoRate = c.rateHz;
    engine.target.lfoPhase = 0.0f;
    target(0.0f);
    EXPECT_NEAR(engine.target.lfoPhase, c.inc, c.tolerance) << c.rateHz;
  }
  engine.target.lfoPhase = 0.95f;
  target(0.0f);
  EXPECT_NEAR(engine.target.lfoPhase, 0.95f + 0.11610f - 1.0f, 1e-5);
}

struct LfoCase {
  float shape;
  float symmetry;
  float phase;
  float expected;  // in units of the depth
};

TEST_F(TargetPitchTest, LfoShapesAndSymmetry) {
  const float depth = 0.5f;
  engine.paramLfoDepth = depth;
  const double triangleAtTenth = -std::cos(2.0 * M_PI * 0.1);
  const LfoCase cases[] = {
      // "square", symmetry 0: high between 0.25025 and 0.74975, a sine edge between.
      {-1.0f, 0.0f, 0.1f, -1.0f},
      {-1.0f, 0.0f, 0.2497f, -1.0f},
      {-1.0f, 0.0f, 0.25f, 0.0f},
      {-1.0f, 0.0f, 0.2503f, 1.0f},
      {-1.0f, 0.0f, 0.5f, 1.0f},
      {-1.0f, 0.0f, 0.7497f, 1.0f},
      {-1.0f, 0.0f, 0.7503f, -1.0f},
      // "square" with symmetry 0.5 (a = 0.75): still high for half of the cycle.
      {-1.0f, 0.5f, 0.37f, -1.0f},
      {-1.0f, 0.5f, 0.38f, 1.0f},
      {-1.0f, 0.5f, 0.87f, 1.0f},
      {-1.0f, 0.5f, 0.88f, -1.0f},
      // "sine" is linear: a triangle at symmetry 0, sawtooths at -1 and 1.
      {0.0f, 0.0f, 0.0f, -1.0f},
      {0.0f, 0.0f, 0.25f, 0.0f},
      {0.0f, 0.0f, 0.5f, 1.0f},
      {0.0f, 0.0f, 0.75f, 0.0f},
      {0.0f, -1.0f, 0.25f, 0.5f},
      {0.0f, -1.0f, 0.75f, -0.5f},
      {0.0f, 1.0f, 0.25f, -0.5f},
      {0.0f, 1.0f, 0.75f, 0.5f},
      {0.0f, 0.5f, 0.75f, 1.0f},
      // "triangle" is cosine-shaped: -cos(2 pi phase) at symmetry 0.
      {1.0f, 0.0f, 0.0f, -1.0f},
      {1.0f, 0.0f, 0.1f, static_cast<float>(triangleAtTenth)},
      {1.0f, 0.0f, 0.5f, 1.0f},
      {1.0f, 0.0f, 0.9f, static_cast<float>(triangleAtTenth)},
  };
  for (const LfoCase& c : cases) {
    engine.paramLfoShape = c.shape;
    engine.paramLfoSymmetry = c.symmetry;
    EXPECT_NEAR(lfoValueAt(c.phase), c.expected * depth, 1e-6)
        << "shape " << c.shape << " symmetry " << c.symmetry << " phase " << c.phase;
  }
}

TEST_F(TargetPitchTest, QuantisedLfoMovesByWholeScaleSteps) {
  engine.paramLfoDepth = 1.0f;
  engine.paramLfoShape = 0.0f;
  struct Case {
    bool whiteScale;
    int32_t quantise;
    float phase;  // "sine", symmetry 0: lfoValue = 4 phase - 1 on the rising half
    float expected;
  };
  for (const Case& c :
       {Case{false, 0, 0.5f, 2.0f}, Case{false, 0, 0.0f, -2.0f}, Case{false, 1, 0.5f, 12.0f},
        Case{false, 1, 0.0f, -12.0f}, Case{false, 1, 0.36f, 5.0f}, Case{true, 1, 0.5f, 12.0f},
        Case{true, 1, 0.0f, -12.0f}, Case{true, 1, 0.3f, 2.0f}, Case{true, 0, 0.3f, 0.4f}}) {
    if (c.whiteScale) {
      useWhiteScale();
    } else {
      useNotes(kIn);
    }
    engine.paramLfoQuantise = c.quantise;
    EXPECT_NEAR(targetAtLfoPhase(c.phase), c.expected, kRoundingTolerance)
        << "white " << c.whiteScale << " quantise " << c.quantise << " phase " << c.phase;
  }
}

}  // namespace
}  // namespace tonequiver
