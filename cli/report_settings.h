// What the intonation report of a command measures against and where it goes:
// the scale from the settings in effect, the text on standard output and the
// JSON file.
#pragma once

#include "intonation_report.h"
#include "options.h"
#include "plugin_parameters.h"

namespace tonequiver::cli {

// Tonequiver's note parameters in effect ("in" or "snap" count as the
// scale), named after --key and --scale when given; chromatic at A4 = 440 Hz
// for another plug-in, or when no note is in the scale.
ReferenceScale referenceScaleFor(const Options& options, const PluginParameters& parameters);

// Prints the report when --report asks for it (even with --quiet: it was
// asked for) and writes --json.
void publishReport(const Options& options, const IntonationReport& report);

}  // namespace tonequiver::cli
