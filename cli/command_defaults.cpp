#include "command_defaults.h"

#include <algorithm>
#include <cstdio>

#include "parameter_description.h"

namespace tonequiver::cli {
namespace {

constexpr const char* kStrength = "Correction strength";

// Whether one of the --set assignments names "Correction strength".
bool strengthIsSet(const Options& options, const PluginParameters& parameters) {
  const int strength = parameters.find(kStrength);
  for (const std::string& assignment : options.sets) {
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos) continue;
    // The assignments were applied already, so every name is known.
    if (parameters.find(assignment.substr(0, equals)) == strength) return true;
  }
  return false;
}

std::string fileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Note values: 0 out, 1 in, 2 snap.
bool allNotesSnap(const PluginParameters& parameters) {
  for (const char* note : kPitchClassNames) {
    if (parameters.value(parameters.find(note)) < 2.0) return false;
  }
  return true;
}

}  // namespace

void applyCommandDefaults(const Options& options, PluginParameters& parameters) {
  // `params` shows and saves the plug-in's own settings: a preset it writes
  // sounds in a host as the settings given say, nothing more.
  const bool runsAudio = options.command == Command::process || options.command == Command::analyze;
  if (!runsAudio || !parameters.isTonequiver()) return;
  const int strength = parameters.find(kStrength);
  parameters.set(strength, parameters.resolve(strength, "1"));
  if (!options.key.empty()) return;
  for (const char* note : kPitchClassNames) {
    const int index = parameters.find(note);
    parameters.set(index, parameters.resolve(index, "snap"));
  }
}

std::string strengthLine(const Options& options, const PluginParameters& parameters,
                         const std::vector<AutomationEvent>& changes) {
  if (!parameters.isTonequiver()) return {};
  std::string origin;
  std::string hint;
  if (strengthIsSet(options, parameters)) {
    origin = "from --set";
  } else if (!options.preset.empty()) {
    origin = "from the preset " + fileName(options.preset);
  } else {
    origin = "the command's default";
    hint = "; --set \"Correction strength=0\" leaves the pitch as sung";
  }
  const double value = parameters.value(parameters.find(kStrength));
  // At strength 0 nothing moves, whatever the notes say.
  std::string notes;
  if (value > 0.0 && !options.key.empty()) {
    notes = " to " + options.key + " " + (options.scale.empty() ? "major" : options.scale);
  } else if (value > 0.0 && allNotesSnap(parameters)) {
    notes = " to every note (chromatic; --key and --scale choose a scale)";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  const int strength = parameters.find(kStrength);
  const bool automated = std::any_of(changes.begin(), changes.end(),
                                     [&](const AutomationEvent& e) { return e.index == strength; });
  return std::string("Correction strength ") + text + " (" + origin + ")" + notes +
         (automated ? ", then as " + fileName(options.automation) + " changes it" : "") + hint;
}

}  // namespace tonequiver::cli
