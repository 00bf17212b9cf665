// What the command knows of Tonequiver's own 27 parameters beyond what VST 2.4
// reports: the kind and range of each, so that "--set NAME=VALUE" takes real
// values, and the plug-in's mapping from normalised positions to values and
// into the engine's parameter cache, so that `analyze` runs the engine with
// exactly the settings the plug-in would use. Names and display texts always
// come from the loaded plug-in.
#pragma once

#include <cstdint>

#include "correction_engine.h"
#include "vst2/abi.h"

namespace tonequiver::cli {

constexpr int32_t kTonequiverUniqueId = vst2::fourCharCode('T', 'n', 'Q', 'v');
constexpr int kTonequiverParamCount = 27;

enum class ParamKind { continuous, integer, enumerated, boolean };

struct ParamRange {
  ParamKind kind;
  double defaultValue;
  double min;
  double max;
  double step;
};

// The range of parameter `index` (0..26).
const ParamRange& tonequiverParam(int index);

inline bool isDiscrete(const ParamRange& range) {
  return range.kind != ParamKind::continuous;
}

// The plug-in's mapping of a host position to a parameter value.
double valueAtPosition(const ParamRange& range, float position);

// The position whose mapped value lies nearest to `value` (within the range).
float positionForValue(const ParamRange& range, double value);

// Stores `value` of parameter `index` into the engine's cache with the
// conversion the plug-in's parameter-change hook applies.
void storeInCache(CorrectionEngine& engine, int index, double value);

}  // namespace tonequiver::cli
