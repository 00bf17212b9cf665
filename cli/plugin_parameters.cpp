/*
 * Translates between what the user types and the positions a plug-in takes. An assignment is
 * split, its name looked up in the names read at construction, and its value resolved as a number
 * first and a display text second, before the position is sent. Display texts are found by trying
 * positions on the live plug-in and putting the old one back each time. The list of sent positions
 * ties this together: it supplies what to put back and is the source for the real values.
 */
#include "plugin_parameters.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cli_error.h"
#include "parameter_table.h"

namespace tonequiver::cli {
namespace {

// For plug-ins we know nothing of, display texts are found by sweeping the
// position in this many steps.
constexpr int kScanSteps = 1000;

// The casts to unsigned char are required, since isspace is undefined for negative char values,
// which UTF-8 bytes can be.
std::string trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Accepts the text only if all of it is a number, so "12 dB" is refused and can still be tried as
// a display text. errno is cleared first because strtod does not reset it on success, and isfinite
// rejects "inf" and "nan", which strtod would take.
std::optional<double> parseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double number = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(number)) {
    return std::nullopt;
  }
  return number;
}

std::string formatNumber(double number) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", number);
  return text;
}

}  // namespace

PluginParameters::PluginParameters(vsthost::Plugin& plugin) : plugin_(plugin) {
  const int total = plugin.numParams();
  tonequiver_ = isTonequiverPlugin(plugin.uniqueId(), total);
  for (int i = 0; i < total; ++i) names_.push_back(plugin.paramName(i));
  sent_.resize(names_.size());
}

// If several parameters share a name, the first one is found.
int PluginParameters::find(const std::string& name) const {
  const std::string wanted = trimmed(name);
  for (int i = 0; i < count(); ++i) {
    if (sameIgnoringCase(names_[static_cast<size_t>(i)], wanted)) return i;
  }
  std::vector<std::string> quoted;
  for (const std::string& known : names_) quoted.push_back("\"" + known + "\"");
  throw UsageError("unknown parameter \"" + wanted + "\"; the plug-in's parameters are " +
                   (quoted.empty() ? std::string("none") : listAlternatives(quoted, ", ")));
}

// Changes the plug-in for a moment, so it is not a plain query. The position last sent is put back
// in preference to the one the plug-in reported, which may have been rounded; the reported one
// serves when nothing was sent.
std::string PluginParameters::displayAt(int index, float position) {
  const float before = plugin_.parameter(index);
  plugin_.setParameter(index, position);
  std::string display = trimmed(plugin_.paramDisplay(index));
  plugin_.setParameter(index, sent_[static_cast<size_t>(index)].value_or(before));
  return display;
}

std::optional<float> PluginParameters::positionOfDisplay(int index, const std::string& text) {
  if (tonequiver_) {
    const ParamDescription& param = tonequiverParam(index);
    // A continuous parameter has no fixed set of texts to compare with, so it can be given by
    // number only.
    if (!isDiscrete(param)) return std::nullopt;
    for (double v = param.min; v <= param.max; v += param.step) {
      const float position = positionForValue(index, v);
      if (sameIgnoringCase(displayAt(index, position), text)) return position;
    }
    return std::nullopt;
  }
  // The middle of the first run of positions that show the text, well away
  // from the edges where the plug-in's rounding might go either way.
  int first = -1;
  int last = -1;
  for (int step = 0; step <= kScanSteps; ++step) {
    const float position = static_cast<float>(step) / static_cast<float>(kScanSteps);
    if (sameIgnoringCase(displayAt(index, position), text)) {
      if (first < 0) first = step;
      last = step;
    } else if (first >= 0) {
      // Stops at the end of the first run, so a later run with the same text does not stretch it.
      break;
    }
  }
  if (first < 0) return std::nullopt;
  // The mean of both ends as a position: a run from step 334 to 666 gives 1000 / 2000 = 0.5.
  return static_cast<float>(first + last) / static_cast<float>(2 * kScanSteps);
}

std::string PluginParameters::validValues(int index) {
  std::vector<std::string> texts;
  if (tonequiver_) {
    const ParamDescription& param = tonequiverParam(index);
    if (isDiscrete(param) && param.kind != ParamKind::integer) {
      for (double v = param.min; v <= param.max; v += param.step) {
        texts.push_back(displayAt(index, positionForValue(index, v)));
      }
      return listAlternatives(texts) + " (or " + formatNumber(param.min) + " to " +
             formatNumber(param.max) + ")";
    }
    return (param.kind == ParamKind::integer ? "a whole number from " : "a number from ") +
           formatNumber(param.min) + " to " + formatNumber(param.max);
  }
  return "a position from 0 to 1 or a text the plug-in displays for it";
}

// Numbers take precedence over display texts. For another plug-in "1" therefore means position 1
// even if it also displays a "1" elsewhere, and "440" is refused as out of range without looking
// at the texts.
float PluginParameters::resolve(int index, const std::string& valueText) {
  const std::string text = trimmed(valueText);
  const std::string problem = "invalid value \"" + text + "\" for \"" + name(index) + "\"; give ";
  if (const std::optional<double> number = parseNumber(text)) {
    if (!tonequiver_) {
      if (*number < 0.0 || *number > 1.0) throw UsageError(problem + validValues(index));
      return static_cast<float>(*number);
    }
    const ParamDescription& param = tonequiverParam(index);
    // Discrete parameters take whole numbers only; 2.5 is an error rather than being rounded.
    const bool whole = std::floor(*number) == *number;
    if (*number < param.min || *number > param.max || (isDiscrete(param) && !whole)) {
      throw UsageError(problem + validValues(index));
    }
    return positionForValue(index, *number);
  }
  if (const std::optional<float> position = positionOfDisplay(index, text)) return *position;
  throw UsageError(problem + validValues(index));
}

// Positions meant to last must go through here: one sent to the plug-in directly would be unknown
// to value() and undone by the next displayAt.
void PluginParameters::set(int index, float position) {
  plugin_.setParameter(index, position);
  sent_[static_cast<size_t>(index)] = position;
}

void PluginParameters::applyAssignment(const std::string& assignment) {
  // Splits at the first equals sign, so the value may contain more of them. Blanks around the sign
  // do no harm, because find and resolve trim their part.
  const size_t equals = assignment.find('=');
  if (equals == std::string::npos) {
    throw UsageError("--set wants NAME=VALUE, not \"" + assignment + "\"");
  }
  const int index = find(assignment.substr(0, equals));
  set(index, resolve(index, assignment.substr(equals + 1)));
}

std::optional<float> PluginParameters::sentPosition(int index) const {
  return sent_[static_cast<size_t>(index)];
}

// Computed from the sent position and not asked of the plug-in, so it gives the value after
// single-precision rounding, not the number typed.
double PluginParameters::value(int index) const {
  const ParamDescription& param = tonequiverParam(index);
  const std::optional<float>& position = sent_[static_cast<size_t>(index)];
  return position ? valueAtPosition(index, *position) : param.defaultValue;
}

std::vector<float> PluginParameters::positions() {
  std::vector<float> all;
  for (int i = 0; i < count(); ++i) all.push_back(plugin_.parameter(i));
  return all;
}

}  // namespace tonequiver::cli
