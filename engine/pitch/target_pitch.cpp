// Target pitch: once per block the scale tables are built from the twelve note
// states; once per analysis hop the detected pitch is pulled toward the fixed
// pitch, moved into scale positions (scale notes numbered upward through all
// octaves, linear in semitones between neighbours), corrected toward the scale
// notes, shifted by scale steps, moved by the LFO, rotated, mapped back to
// semitones and limited. The result drives the shifter's phase increments.
//
// Every real quantity is single precision and is rounded where it is stored;
// the arithmetic of each formula is carried in double. Floors are formed by
// adding a positive offset, truncating toward zero and subtracting it again,
// which is exact over the whole range of pitches a hop can produce.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "single_math.h"
#include "stages.h"

namespace tonequiver {
TONEQUIVER_OPEN_LEVEL_NAMESPACE

namespace {

constexpr double kPi = 3.141592653589793;

// Narrowest correction transition and narrowest square-wave edge.
constexpr float kMinWidth = 0.001f;

// Highest target, in semitones above refA.
constexpr float kTargetCeiling = 24.0f;
// Lowest target: four octaves below refA. A fixed pitch of -36 with full pull
// and a downward shift can ask for less; the floor keeps the target inside
// the range the shifter's grains can render.
constexpr float kTargetFloor = -48.0f;

// A hop whose pitch lies beyond ten octaves around refA (or is not a number)
// cannot come from a voice. Within this range every offset floor below is a
// true floor, so octaves, note indices and degrees stay inside the tables.
constexpr float kPitchLimit = 120.0f;

// How far past the midpoint between two scale notes a pitch must go, in
// semitones, before the target leaves the note it holds for the other one.
// Without it a pitch near the midpoint, or a vibrato across it, toggled the
// target between the two notes at every hop.
constexpr double kHoldMarginSemitones = 0.25;

bool isUsablePitch(float pitch) {
  return std::fabs(pitch) <= kPitchLimit;
}

// ⌊value⌋ for values above -offset.
int32_t offsetFloor(double value, int32_t offset) {
  return static_cast<int32_t>(value + offset) - offset;
}

// The semitone (relative to refA) of scale position `degree`.
int32_t degreeSemitone(const CorrectionEngine& engine, int32_t degree) {
  const int32_t octave = offsetFloor(static_cast<double>(degree) / engine.target.scaleSize, 32);
  return 12 * octave + engine.target.degreeToNote[degree - octave * engine.target.scaleSize];
}

// Whether the note the target holds binds at this hop. A note picked from a
// voice's first hops and held would keep a voice sung 30 cents sharp on the
// note above for as long as it sings: those hops read a frame that is partly
// silence or attack, often some cents off. So the hold waits until the voice
// has been voiced for as many hops in a row as the frame spans. An unvoiced
// hop keeps the last voiced pitch, and the hold with it. Only a gap of
// unvoiced hops as long as the frame starts the wait afresh: a shorter one (a
// consonant, a frame the detector could not decide) leaves the note held from
// the voiced hops before it, which are no onset.
// Between hops (`atHop` false) nothing is counted: the hold binds as the
// last hop left it.
bool holdBinds(CorrectionEngine& engine, int32_t lowTone, int32_t highTone, bool atHop) {
  const bool held = engine.target.heldNote == lowTone || engine.target.heldNote == highTone;
  const auto settled = static_cast<int32_t>(engine.overlap);
  if (!atHop) {
    return held &&
           (engine.confidence < engine.voicedThreshold || engine.target.holdVoicedHops >= settled);
  }
  if (engine.confidence < engine.voicedThreshold) {
    if (engine.target.holdUnvoicedHops < settled) ++engine.target.holdUnvoicedHops;
    if (engine.target.holdUnvoicedHops >= settled) engine.target.holdVoicedHops = 0;
    return held;
  }
  engine.target.holdUnvoicedHops = 0;
  if (engine.target.holdVoicedHops < settled) ++engine.target.holdVoicedHops;
  return held && engine.target.holdVoicedHops >= settled;
}

// Fundamental of `pitch` in cycles per sample; the exponent and the power are
// single precision, the rest double.
double phaseIncrement(const CorrectionEngine& engine, float pitch) {
  const float exponent = single(wide(pitch) / 12.0);
  const float ratio = powSingle(2.0f, exponent);
  return wide(ratio) * wide(engine.refA) / static_cast<double>(engine.engineRate);
}

// Advances the LFO by one hop and returns its value in [-depth, depth].
float advanceLfo(CorrectionEngine& engine) {
  const uint32_t hopDivisor = engine.overlap * engine.engineRate;
  float inc = single(static_cast<double>(engine.bufSize) * wide(engine.paramLfoRate) /
                     static_cast<double>(hopDivisor));
  if (inc > 1.0f) inc = 1.0f;
  engine.target.lfoPhase = single(wide(engine.target.lfoPhase) + wide(inc));
  if (engine.target.lfoPhase > 1.0f)
    engine.target.lfoPhase = single(wide(engine.target.lfoPhase) - 1.0);

  // Symmetry: rise over the first fraction a of the cycle, fall over the rest.
  float phi = engine.target.lfoPhase;
  const float a = single((wide(engine.paramLfoSymmetry) + 1.0) / 2.0);
  if (a > 0.0f && a < 1.0f) {
    phi = phi <= a ? single(wide(phi) / wide(a))
                   : single(1.0 - (wide(phi) - wide(a)) / (1.0 - wide(a)));
  } else if (a <= 0.0f) {
    phi = single(1.0 - wide(phi));
  }

  const float shape = engine.paramLfoShape;
  const double depth = wide(engine.paramLfoDepth);
  if (shape >= 0.0f) {
    // Blend of the linear ramp and its cosine-shaped version.
    phi = single((0.5 - 0.5 * std::cos(kPi * wide(phi))) * wide(shape) +
                 (1.0 - wide(shape)) * wide(phi));
    return single((2.0 * wide(phi) - 1.0) * depth);
  }
  // Square: a sine edge whose width shrinks as the shape approaches -1.
  float b = single(wide(shape) + 1.0);
  if (b < kMinWidth) b = kMinWidth;
  float v = single((wide(phi) - 0.5) * 2.0 / wide(b));
  if (v > 1.0f) v = 1.0f;
  if (v < -1.0f) v = -1.0f;
  return single(std::sin(wide(v) * kPi * 0.5) * depth);
}

}  // namespace

// Audio thread, instance lock held: block start.
void prepareScale(CorrectionEngine& engine) {
  int32_t degrees = 0;
  for (int32_t k = 0; k < 12; ++k) {
    engine.target.noteState[k] = engine.paramNotes[k];
    if (engine.target.noteState[k] < 0) {
      engine.target.noteToDegree[k] = -1;
    } else {
      engine.target.noteToDegree[k] = degrees;
      engine.target.degreeToNote[degrees] = k;
      ++degrees;
    }
  }
  engine.target.scaleSize = degrees;
  for (int32_t d = degrees; d < 12; ++d) engine.target.degreeToNote[d] = -1;

  // An empty scale acts, for this block, as a chromatic scale that snaps
  // everywhere; the user's note settings stay as they are.
  if (engine.target.scaleSize == 0) {
    for (int32_t k = 0; k < 12; ++k) {
      engine.target.noteState[k] = 1;
      engine.target.noteToDegree[k] = k;
      engine.target.degreeToNote[k] = k;
    }
    engine.target.scaleSize = 12;
  }

  engine.target.rotateSteps =
      (5 * engine.target.scaleSize + engine.paramRotate) % engine.target.scaleSize;
  engine.target.smoothWidth = single(wide(engine.paramSmooth) * 0.8);
}

namespace {

// The pitch pulled toward the fixed pitch, or the played note's pitch with
// full pull while a note sounds.
float pulledPitch(const CorrectionEngine& engine) {
  if (engine.target.noteSounding) return engine.target.notePitch;
  const double pull = wide(engine.paramPull);
  return single((1.0 - pull) * wide(engine.inPitch) + pull * wide(engine.paramFixedPitch));
}

// The target from the held pitch: at a hop (`atHop`) the LFO advances and the
// hold counts the hop; between hops both stay as the last hop left them.
void aimTarget(CorrectionEngine& engine, bool atHop) {
  const float t = pulledPitch(engine);
  // A pitch no voice can have would turn into an index outside the scale
  // tables or a phase that never recovers; the hop then keeps the previous
  // target, LFO phase and increments.
  if (!isUsablePitch(t) || !isUsablePitch(engine.inPitch)) return;
  // The LFO depends on its phase and the parameters alone.
  const float lfoValue = atHop ? advanceLfo(engine) : engine.target.lfoValue;
  engine.target.lfoValue = lfoValue;

  const int32_t scaleSize = engine.target.scaleSize;
  const int32_t* noteState = engine.target.noteState;

  // Semitones to scale position. Rounding can leave x at 12 when t lies a hair
  // below a multiple of 12: that is note 0 of the next octave.
  int32_t octave = offsetFloor(wide(t) / 12.0, 32);
  float x = single(wide(t) - 12.0 * octave);
  if (x >= 12.0f) {
    ++octave;
    x = 0.0f;
  }
  int32_t lowNote = static_cast<int32_t>(x);
  int32_t highNote = lowNote + 1;

  bool lowSnap = true;
  bool highSnap = true;
  if (noteState[lowNote % 12] >= 0 && noteState[highNote % 12] >= 0) {
    lowSnap = noteState[lowNote % 12] == 1;
    highSnap = noteState[highNote % 12] == 1;
  }

  // Scale notes enclosing the pitch, possibly in the neighbouring octaves.
  while (noteState[(lowNote + 12) % 12] < 0) --lowNote;
  while (noteState[highNote % 12] < 0) ++highNote;
  const int32_t span = highNote - lowNote;

  float pos = single((wide(x) - lowNote) / span + engine.target.noteToDegree[(lowNote + 12) % 12]);
  if (lowNote < 0) pos = single(wide(pos) - scaleSize);
  float p = single(static_cast<double>(scaleSize) * octave + wide(pos));
  const float position = p;

  // Correction toward the nearer enclosing scale note: a sine-shaped step at
  // the midpoint whose width is the smoothness (at least kMinWidth).
  const int32_t lowDeg = offsetFloor(wide(p), 128);
  const float frac = single(wide(p) - lowDeg - 0.5);
  const float g = span > 2 ? single(span / 2.0) : 1.0f;
  const float w = engine.target.smoothWidth < kMinWidth ? kMinWidth : engine.target.smoothWidth;

  // Holding the sounding note: when the target holds one of the two notes,
  // the step moves toward the other one by the margin (in scale positions),
  // so the pitch must pass the midpoint by that much to leave it. The margin
  // leaves room for the whole step before the next note, so that the target
  // reaches it there: at most 0.5 - w / (2g).
  const int32_t lowTone = degreeSemitone(engine, lowDeg);
  const int32_t highTone = degreeSemitone(engine, lowDeg + 1);
  const double room = std::max(0.0, 0.5 - wide(w) / (2.0 * wide(g)));
  const double margin = std::min(kHoldMarginSemitones / span, room);
  const bool holding = holdBinds(engine, lowTone, highTone, atHop);
  float side = frac;
  if (holding)
    side = single(engine.target.heldNote == lowTone ? wide(frac) - margin : wide(frac) + margin);

  float c = single(wide(side) * wide(g) / wide(w));
  if (c < -0.5f) c = -0.5f;
  if (c > 0.5f) c = 0.5f;
  // A pitch the hold does not bind (the first hops of a note, a leap) is
  // corrected as it stands and holds the nearer note from the next hop on.
  // The held note changes where the step is complete, so that the target is
  // continuous at every smoothness.
  if (!holding) {
    engine.target.heldNote = side < 0.0f ? lowTone : highTone;
  } else if (c <= -0.5f) {
    engine.target.heldNote = lowTone;
  } else if (c >= 0.5f) {
    engine.target.heldNote = highTone;
  }
  const float curve = single(0.5 * std::sin(kPi * wide(c)) + 0.5);
  const float goal = single(lowDeg + wide(curve));
  if ((side < 0.0f && lowSnap) || (side >= 0.0f && highSnap)) {
    const double strength = wide(engine.paramStrength);
    p = single(strength * wide(goal) + (1.0 - strength) * wide(p));
  }

  p = single(wide(p) + wide(engine.paramShift));

  if (engine.paramLfoQuantise >= 1) {
    // Whole scale steps, halves rounded up.
    const int32_t steps =
        static_cast<int32_t>(static_cast<double>(scaleSize) * wide(lfoValue) + scaleSize + 0.5) -
        scaleSize;
    p = single(wide(p) + steps);
  }

  // Where neither the correction, the shift nor the quantised LFO has moved
  // the scale position, and the rotation moves no note, the way back to
  // semitones is taken exactly: the target is the pulled pitch itself, so
  // that a voice nothing corrects keeps a pitch ratio of exactly 1 (the
  // round trip through the scale position is a few roundings off).
  const bool unmoved = p == position && (engine.target.rotateSteps == 0 || scaleSize == 12);

  p = single(wide(p) + engine.target.rotateSteps);

  // Scale position back to semitones. As with x, a y that rounds up to
  // scaleSize is degree 0 of the next octave.
  int32_t octave2 = offsetFloor(wide(p) / scaleSize, 32);
  float y = single(wide(p) - static_cast<double>(scaleSize) * octave2);
  if (y >= static_cast<float>(scaleSize)) {
    ++octave2;
    y = 0.0f;
  }
  const int32_t lo = static_cast<int32_t>(y);
  const int32_t hi = lo + 1;
  const int32_t* degreeToNote = engine.target.degreeToNote;
  int32_t d = degreeToNote[hi % scaleSize] - degreeToNote[lo];
  if (hi >= scaleSize) d += 12;
  float u = single((wide(y) - lo) * d + degreeToNote[lo]);
  u = single(wide(u) + 12.0 * octave2);
  u = single(wide(u) - (degreeToNote[engine.target.rotateSteps] - degreeToNote[0]));

  if (unmoved) u = t;

  if (engine.paramLfoQuantise <= 0) u = single(wide(u) + 2.0 * wide(lfoValue));

  if (u > kTargetCeiling) u = kTargetCeiling;
  if (u < kTargetFloor) u = kTargetFloor;
  engine.target.outPitch = u;

  engine.inPhaseInc = phaseIncrement(engine, engine.inPitch);
  engine.outPhaseInc = phaseIncrement(engine, engine.target.outPitch);
  engine.phaseIncRatio = engine.outPhaseInc / engine.inPhaseInc;
}

}  // namespace

// Audio thread, instance lock held: every analysis hop, after detectPitch.
void updateTargetPitch(CorrectionEngine& engine) {
  aimTarget(engine, true);
}

// Audio thread, instance lock held: between two samples, after a played note
// changed. The block's scale tables and refA are those of the block the next
// sample belongs to.
void retargetPitch(CorrectionEngine& engine) {
  prepareScale(engine);
  engine.refA = engine.paramRefA;
  aimTarget(engine, false);
}

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
