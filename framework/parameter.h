// One host-visible parameter: its kind, range, step, display texts, and the
// mapping between the host's normalised 0..1 positions and real values.
// Format-neutral: nothing here knows which plug-in interface carries it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace iplug {

// Names, labels and display texts are kept to this many characters.
constexpr std::size_t kMaxParamTextLength = 31;

class Parameter {
 public:
  enum class Kind { continuous, integer, enumerated, boolean };

  // Setup only: allocates the name, label and display texts.
  void defineContinuous(const char* name, double defaultValue, double minValue, double maxValue,
                        double stepSize, const char* unitLabel);
  void defineInteger(const char* name, int32_t defaultValue, int32_t minValue, int32_t maxValue,
                     const char* unitLabel);
  void defineEnumerated(const char* name, int32_t defaultValue, int32_t count);
  void defineBoolean(const char* name, bool defaultValue);
  void addDisplayText(int32_t forValue, const char* text);

  // A host position, clamped to 0..1, mapped to a value (rounded to the step
  // for stepped kinds, capped at max) and stored.
  void setFromPosition(double position);
  // A real value from a host that sends values rather than positions: a NaN
  // or anything below min becomes min, then it is rounded and capped as a
  // position's value is, and stored.
  void setFromValue(double v);
  // The value a host position maps to, before any rounding or capping.
  double valueAtPosition(double position) const;
  // The position of the current value, clamped to the range first.
  float position() const;
  // Stores `v` clamped to [min, max]; used when stored settings are loaded.
  void setClamped(double v);

  // The text shown for `v`: a display text for its whole part when one is
  // given, otherwise the number at the parameter's display precision.
  std::string displayText(double v) const;
  std::string displayText() const { return displayText(value); }

  Kind kind = Kind::continuous;
  double value = 0.0;
  double min = 0.0;
  double max = 1.0;
  double step = 1.0;
  double shape = 1.0;
  int32_t displayPrecision = 0;
  std::string name;
  std::string label;
  std::vector<std::pair<int32_t, std::string>> displayTexts;  // searched in the order added

 private:
  // Rounds `v` to the step for stepped kinds (halves up), caps it at max and stores it.
  void store(double v);
  void define(Kind k, const char* paramName, double defaultValue, double minValue, double maxValue,
              double stepSize, const char* unitLabel);
};

// Decimals needed to show multiples of `step`: at most 6.
int32_t displayPrecisionFor(double step);

}  // namespace iplug
