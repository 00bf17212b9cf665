#include "report_settings.h"

#include <algorithm>
#include <cstdio>

#include "parameter_description.h"
#include "scales.h"

namespace tonequiver::cli {

ReferenceScale referenceScaleFor(const Options& options, const PluginParameters& parameters) {
  ReferenceScale scale;
  scale.members.fill(true);
  scale.name = "chromatic";
  if (!parameters.isTonequiver()) return scale;
  scale.referenceA = parameters.value(parameters.find("Concert A ref"));
  std::array<bool, 12> members{};
  std::string listed;
  for (size_t pitchClass = 0; pitchClass < 12; ++pitchClass) {
    // Note values: 0 out, 1 in, 2 snap.
    members[pitchClass] = parameters.value(parameters.find(kPitchClassNames[pitchClass])) >= 1.0;
    if (members[pitchClass])
      listed += (listed.empty() ? "" : " ") + std::string(kPitchClassNames[pitchClass]);
  }
  const long count = std::count(members.begin(), members.end(), true);
  if (count > 0 && count < 12) scale.members = members;
  scale.accidentals = accidentalsFor(scale.members, options.key);
  if (count == 0 || count == 12) return scale;
  scale.name = options.key.empty()
                   ? "the notes " + listed
                   : options.key + " " + (options.scale.empty() ? "major" : options.scale);
  return scale;
}

void publishReport(const Options& options, const IntonationReport& report) {
  if (options.report) {
    std::fflush(stdout);
    std::fputs(formatIntonationReport(report).c_str(), stdout);
    std::fflush(stdout);
  }
  if (!options.json.empty()) writeIntonationJson(options.json, report);
}

}  // namespace tonequiver::cli
