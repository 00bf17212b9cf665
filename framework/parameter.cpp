/*
 * Converts between host positions in 0..1, real values and display text. The define functions all
 * go through define, which resets every field. Positions and host values then pass through store,
 * which rounds and caps, while stored settings go through setClamped, which only clamps.
 */
#include "parameter.h"

#include <cmath>
#include <cstdio>

namespace iplug {

namespace {

std::string limitedText(const char* text) {
  std::string result = text != nullptr ? text : "";
  if (result.size() > kMaxParamTextLength) result.resize(kMaxParamTextLength);
  return result;
}

// Host positions outside 0..1 are not valid requests; a NaN counts as 0.
double clampPosition(double position) {
  // The negated test also catches NaN, for which every comparison is false.
  if (!(position > 0.0)) return 0.0;
  return position > 1.0 ? 1.0 : position;
}

}  // namespace

// Counts how often the step must be multiplied by 10 to become whole: 0.25 goes to 2.5, then 25,
// giving 2. The limit of 6 ends the loop for steps such as 1/3 that never get there.
int32_t displayPrecisionFor(double step) {
  int32_t precision = 0;
  double scaled = step;
  while (scaled != std::floor(scaled) && precision < 6) {
    ++precision;
    scaled *= 10.0;
  }
  return precision;
}

void Parameter::define(Kind k, const char* paramName, double defaultValue, double minValue,
                       double maxValue, double stepSize, const char* unitLabel) {
  kind = k;
  value = defaultValue;
  min = minValue;
  max = maxValue;
  step = stepSize;
  // Every definition starts linear, so a different shape has to be set after the define call.
  shape = 1.0;
  displayPrecision = displayPrecisionFor(stepSize);
  name = limitedText(paramName);
  label = limitedText(unitLabel);
  displayTexts.clear();
}

void Parameter::defineContinuous(const char* paramName, double defaultValue, double minValue,
                                 double maxValue, double stepSize, const char* unitLabel) {
  define(Kind::continuous, paramName, defaultValue, minValue, maxValue, stepSize, unitLabel);
}

void Parameter::defineInteger(const char* paramName, int32_t defaultValue, int32_t minValue,
                              int32_t maxValue, const char* unitLabel) {
  define(Kind::integer, paramName, defaultValue, minValue, maxValue, 1.0, unitLabel);
}

void Parameter::defineEnumerated(const char* paramName, int32_t defaultValue, int32_t count) {
  define(Kind::enumerated, paramName, defaultValue, 0.0, static_cast<double>(count - 1), 1.0, "");
}

void Parameter::defineBoolean(const char* paramName, bool defaultValue) {
  define(Kind::boolean, paramName, defaultValue ? 1.0 : 0.0, 0.0, 1.0, 1.0, "");
  // Added after define, which clears the display texts.
  addDisplayText(0, "off");
  addDisplayText(1, "on");
}

void Parameter::addDisplayText(int32_t forValue, const char* text) {
  displayTexts.emplace_back(forValue, limitedText(text));
}

// With min 20, max 120 and shape 2, position 0.5 gives 20 + 0.25 * 100 = 45; position() takes the
// matching root and returns 0.5.
double Parameter::valueAtPosition(double position) const {
  return min + std::pow(clampPosition(position), shape) * (max - min);
}

void Parameter::store(double v) {
  if (kind != Kind::continuous) v = step * std::floor(v / step + 0.5);  // halves round up
  // Capping after rounding keeps a value rounded upwards from passing max. There is no lower
  // check: both callers pass a value already held at min or above.
  if (v >= max) v = max;
  value = v;
}

void Parameter::setFromPosition(double position) {
  store(valueAtPosition(position));
}

void Parameter::setFromValue(double v) {
  store(v >= min ? v : min);
}

float Parameter::position() const {
  double v = value;
  // Clamping first keeps the base of the power from going negative, where a fractional exponent
  // would give NaN.
  if (!(v >= min)) v = min;
  if (v > max) v = max;
  return static_cast<float>(std::pow((v - min) / (max - min), 1.0 / shape));
}

void Parameter::setClamped(double v) {
  if (!(v >= min)) v = min;  // a NaN from stored data becomes min
  if (v > max) v = max;
  value = v;
}

std::string Parameter::displayText(double v) const {
  // The cast drops the fraction, so 1.9 finds the text given for 1. Among texts for the same
  // number, the first non-empty one wins.
  const auto whole = static_cast<int32_t>(v);
  for (const auto& [textValue, text] : displayTexts) {
    if (textValue == whole && !text.empty()) return text;
  }
  // Zero shows without decimals whatever the precision, but only after the texts had their chance,
  // so a boolean still shows "off".
  if (v == 0.0) return "0";

  char buffer[64];
  if (displayPrecision == 0) {
    std::snprintf(buffer, sizeof buffer, "%d", whole);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.*f", displayPrecision, v);
  }
  return buffer;
}

}  // namespace iplug
