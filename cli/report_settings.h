// What the intonation report of a command measures against and where it goes:
// the scale from the settings in effect, the text on standard output and the
// JSON file.
#pragma once

#include <vector>

#include "intonation_report.h"
#include "options.h"
#include "plugin_parameters.h"

namespace tonequiver::cli {

// Tonequiver's note parameters in effect ("in" or "snap" count as the
// scale), named after --key and --scale when given; chromatic at A4 = 440 Hz
// for another plug-in, or when no note is in the scale.
ReferenceScale referenceScaleFor(const Options& options, const PluginParameters& parameters);

// Prints the report when --report asks for it (even with --quiet: it was
// asked for), with its note table when --report-notes asks for that, and
// writes --json.
void publishReport(const Options& options, const IntonationReport& report);
// The same for the channels of one file, each under its number.
void publishReports(const Options& options, const std::vector<IntonationReport>& channels);

}  // namespace tonequiver::cli
