#include "parameter_table.h"

#include <cmath>

namespace tonequiver::cli {
namespace {

constexpr ParamRange kContinuous(double defaultValue, double min, double max, double step) {
  return {ParamKind::continuous, defaultValue, min, max, step};
}
constexpr ParamRange kNote{ParamKind::enumerated, 1, 0, 2, 1};

constexpr ParamRange kTable[kTonequiverParamCount] = {
    kContinuous(440, 430, 450, 0.1),  // Concert A ref
    kContinuous(0, -36, 36, 0.01),    // Fixed pitch
    kContinuous(0, 0, 1, 0.01),       // Pull to fixed pitch
    kNote,
    kNote,
    kNote,
    kNote,
    kNote,
    kNote,  // A .. Eb
    kNote,
    kNote,
    kNote,
    kNote,
    kNote,
    kNote,                                // E .. Ab
    kContinuous(0, 0, 1, 0.01),           // Correction strength
    kContinuous(0, 0, 1, 0.01),           // Correction smoothness
    kContinuous(0, -12, 12, 0.01),        // Pitch shift
    {ParamKind::integer, 0, -3, 3, 1},    // Output scale rotate
    kContinuous(0, 0, 1, 0.01),           // LFO depth
    kContinuous(0.05, 0.01, 10, 0.0001),  // LFO rate
    {ParamKind::enumerated, 1, 0, 2, 1},  // LFO shape
    kContinuous(0, -1, 1, 0.01),          // LFO symmetry
    {ParamKind::boolean, 0, 0, 1, 1},     // LFO quantise
    {ParamKind::boolean, 1, 0, 1, 1},     // Formant correction
    kContinuous(0, -1, 1, 0.01),          // Formant warp
    kContinuous(1, 0, 1, 0.01),           // Mix
};

enum CacheIndex {
  kRefA = 0,
  kFixedPitch = 1,
  kPull = 2,
  kFirstNote = 3,
  kLastNote = 14,
  kStrength = 15,
  kSmooth = 16,
  kShift = 17,
  kRotate = 18,
  kLfoDepth = 19,
  kLfoRate = 20,
  kLfoShape = 21,
  kLfoSymmetry = 22,
  kLfoQuantise = 23,
  kFormantCorrection = 24,
  kFormantWarp = 25,
  kMix = 26,
};

}  // namespace

const ParamRange& tonequiverParam(int index) {
  return kTable[index];
}

double valueAtPosition(const ParamRange& range, float position) {
  double value = range.min + static_cast<double>(position) * (range.max - range.min);
  if (isDiscrete(range)) value = range.step * std::floor(value / range.step + 0.5);
  if (value >= range.max) value = range.max;
  return value;
}

float positionForValue(const ParamRange& range, double value) {
  const float guess = static_cast<float>((value - range.min) / (range.max - range.min));
  // The single-precision position rarely maps back to the value exactly; of
  // the neighbouring positions take the one that comes closest.
  float best = guess;
  double bestError = std::fabs(valueAtPosition(range, guess) - value);
  for (const float candidate : {std::nextafter(guess, 0.0f), std::nextafter(guess, 1.0f)}) {
    if (candidate < 0.0f || candidate > 1.0f) continue;
    const double error = std::fabs(valueAtPosition(range, candidate) - value);
    if (error < bestError) {
      best = candidate;
      bestError = error;
    }
  }
  return best;
}

void storeInCache(CorrectionEngine& e, int index, double value) {
  const float single = static_cast<float>(value);
  const int32_t truncated = static_cast<int32_t>(value);
  if (index >= kFirstNote && index <= kLastNote) {
    e.paramNotes[index - kFirstNote] = static_cast<int32_t>(value - 1.0);
    return;
  }
  switch (index) {
    case kRefA:
      e.paramRefA = single;
      break;
    case kFixedPitch:
      e.paramFixedPitch = single;
      break;
    case kPull:
      e.paramPull = single;
      break;
    case kStrength:
      e.paramStrength = single;
      break;
    case kSmooth:
      e.paramSmooth = single;
      break;
    case kShift:
      e.paramShift = single;
      break;
    case kRotate:
      e.paramRotate = truncated;
      break;
    case kLfoDepth:
      e.paramLfoDepth = single;
      break;
    case kLfoRate:
      e.paramLfoRate = single;
      break;
    case kLfoShape:
      e.paramLfoShape = static_cast<float>(value - 1.0);
      break;
    case kLfoSymmetry:
      e.paramLfoSymmetry = single;
      break;
    case kLfoQuantise:
      e.paramLfoQuantise = truncated;
      break;
    case kFormantCorrection:
      e.paramFormantCorrection = truncated;
      break;
    case kFormantWarp:
      e.paramFormantWarp = single;
      break;
    case kMix:
      e.paramMix = single;
      break;
    default:
      break;
  }
}

}  // namespace tonequiver::cli
