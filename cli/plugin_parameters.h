// The loaded plug-in's parameters as the user names them: lookup by name
// (case-insensitive), values given as real values in Tonequiver's ranges or
// as display texts, and the positions sent to the plug-in. For any other
// plug-in a value is a normalised position or a display text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plugin_host.h"

namespace tonequiver::cli {

class PluginParameters {
 public:
  explicit PluginParameters(vsthost::Plugin& plugin);

  bool isTonequiver() const { return tonequiver_; }
  int count() const { return static_cast<int>(names_.size()); }
  const std::string& name(int index) const { return names_[static_cast<size_t>(index)]; }

  // The index of the parameter called `name`; throws UsageError listing the
  // valid names.
  int find(const std::string& name) const;

  // The position that gives parameter `index` the value `text`; throws
  // UsageError saying what is valid.
  float resolve(int index, const std::string& text);

  // Sends a position to the plug-in and remembers it.
  void set(int index, float position);

  // "NAME=VALUE" as given to --set.
  void applyAssignment(const std::string& assignment);

  // The real value parameter `index` has now, as the plug-in computes it from
  // the last position sent (its default if none was). Tonequiver only.
  double value(int index) const;

  // The position last sent to parameter `index`, if one was.
  std::optional<float> sentPosition(int index) const;

  // The positions as the plug-in reports them, for presets.
  std::vector<float> positions();

 private:
  std::string displayAt(int index, float position);
  std::optional<float> positionOfDisplay(int index, const std::string& text);
  std::string validValues(int index);

  vsthost::Plugin& plugin_;
  bool tonequiver_ = false;
  std::vector<std::string> names_;
  std::vector<std::optional<float>> sent_;
};

}  // namespace tonequiver::cli
