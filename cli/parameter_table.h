// What the command knows of Tonequiver's own 27 parameters beyond what VST 2.4
// reports: their description (kind, range, step, default), so that
// "--set NAME=VALUE" takes real values, and the mapping from host positions
// to values, which is the framework's own parameter object. Names and display
// texts always come from the loaded plug-in.
#pragma once

#include <cstdint>

#include "parameter_description.h"

namespace tonequiver::cli {

// Whether a loaded plug-in with this ID and parameter count is Tonequiver.
bool isTonequiverPlugin(int32_t uniqueId, int32_t paramCount);

// The description of parameter `index` (0..26).
const ParamDescription& tonequiverParam(int index);

inline bool isDiscrete(const ParamDescription& param) {
  return param.kind != ParamKind::continuous;
}

// The value parameter `index` takes when a host sends `position`.
double valueAtPosition(int index, float position);

// The position whose mapped value lies nearest to `value` (within the range).
float positionForValue(int index, double value);

}  // namespace tonequiver::cli
