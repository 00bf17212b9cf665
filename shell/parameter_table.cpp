// The framework's parameter objects made from the parameter description.
#include <cstdint>

#include "parameter_description.h"

namespace tonequiver {

// Setup only: allocates the parameter's texts.
void defineParameter(iplug::Parameter& param, const ParamDescription& d) {
  switch (d.kind) {
    case ParamKind::continuous:
      param.defineContinuous(d.name, d.defaultValue, d.min, d.max, d.step, d.label);
      break;
    case ParamKind::integer:
      // The casts drop any fraction toward zero, so a maximum of 12.7 would become 12; the step is
      // not passed on.
      param.defineInteger(d.name, static_cast<int32_t>(d.defaultValue), static_cast<int32_t>(d.min),
                          static_cast<int32_t>(d.max), d.label);
      break;
    case ParamKind::enumerated:
      // Here max is the index of the last choice, counted from 0, so the count is one more: a max
      // of 3 gives four choices.
      param.defineEnumerated(d.name, static_cast<int32_t>(d.defaultValue),
                             static_cast<int32_t>(d.max) + 1);
      break;
    case ParamKind::boolean:
      param.defineBoolean(d.name, d.defaultValue != 0.0);
      break;
  }
  // Texts are numbered from 0 in list order, whatever d.min is; an empty list adds none.
  int32_t value = 0;
  for (const char* text : d.displayTexts) param.addDisplayText(value++, text);
}

// Setup only: allocates.
iplug::Parameter describedParameter(const ParamDescription& description) {
  iplug::Parameter param;
  defineParameter(param, description);
  return param;
}

}  // namespace tonequiver
