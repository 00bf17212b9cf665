/*
 * Converts between host positions and real parameter values through the framework's own parameter
 * object. The reverse direction starts from a linear estimate and then tests it with the forward
 * mapping, so both directions agree as closely as single precision allows.
 */
#include "parameter_table.h"

#include <cmath>
#include <cstddef>

#include "tonequiver.h"

namespace tonequiver::cli {

bool isTonequiverPlugin(int32_t uniqueId, int32_t paramCount) {
  return uniqueId == tonequiverIdentity().uniqueId && paramCount == kParamCount;
}

const ParamDescription& tonequiverParam(int index) {
  return kParamDescriptions[static_cast<std::size_t>(index)];
}

double valueAtPosition(int index, float position) {
  iplug::Parameter param = describedParameter(tonequiverParam(index));
  param.setFromPosition(static_cast<double>(position));
  return param.value;
}

float positionForValue(int index, double value) {
  const ParamDescription& param = tonequiverParam(index);
  // Linear share of the range, so max must lie above min: 5 in a range of 0 to 20 gives 0.25.
  const float guess = static_cast<float>((value - param.min) / (param.max - param.min));
  // The single-precision position rarely maps back to the value exactly; of
  // the neighbouring positions take the one that comes closest.
  float best = guess;
  double bestError = std::fabs(valueAtPosition(index, guess) - value);
  for (const float candidate : {std::nextafter(guess, 0.0f), std::nextafter(guess, 1.0f)}) {
    if (candidate < 0.0f || candidate > 1.0f) continue;
    const double error = std::fabs(valueAtPosition(index, candidate) - value);
    // The strict comparison keeps the plain estimate on a tie.
    if (error < bestError) {
      best = candidate;
      bestError = error;
    }
  }
  return best;
}

}  // namespace tonequiver::cli
