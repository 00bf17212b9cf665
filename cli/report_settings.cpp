/*
 * Derives the scale a report is measured against from the plug-in's current note values, and sends
 * finished reports to standard output and JSON. The options supply only the scale's wording and
 * the key used for accidentals; membership comes from the parameters.
 */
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
  // Returns before the lookups below, which use Tonequiver's own parameter names.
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
  // With 0 or 12 notes in, the all-true members set above stay, so the scale remains chromatic.
  if (count > 0 && count < 12) scale.members = members;
  scale.accidentals = accidentalsFor(scale.members, options.key);
  if (count == 0 || count == 12) return scale;
  // With A, C and E in and no key this gives "the notes A C E"; key D without a scale gives "D
  // major".
  scale.name = options.key.empty()
                   ? "the notes " + listed
                   : options.key + " " + (options.scale.empty() ? "major" : options.scale);
  return scale;
}

void publishReport(const Options& options, const IntonationReport& report) {
  publishReports(options, {report});
}

void publishReports(const Options& options, const std::vector<IntonationReport>& channels) {
  if (options.report) {
    // One write, so that the reports of files processed side by side do not
    // interleave.
    std::string text = options.inBatch ? options.files[0] + ":\n" : std::string();
    for (size_t c = 0; c < channels.size(); ++c) {
      // A single channel gets no heading; the first of two starts "Channel 1 of 2: ".
      if (channels.size() > 1) {
        text += (c == 0 ? "" : "\n") + std::string("Channel ") + std::to_string(c + 1) + " of " +
                std::to_string(channels.size()) + ": ";
      }
      text += formatIntonationReport(channels[c], options.reportNotes);
    }
    // Empties earlier buffered output first, so the report does not share its flush.
    std::fflush(stdout);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
  }
  // Independent of the printed report: JSON is written even when no text was asked for.
  if (!options.json.empty()) writeIntonationJson(options.json, channels);
}

}  // namespace tonequiver::cli
