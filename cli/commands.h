// The subcommands; each returns the exit status or throws UsageError or
// RuntimeError.
#pragma once

#include <vector>

#include "automation.h"
#include "options.h"
#include "plugin_parameters.h"

namespace tonequiver::cli {

int runProcess(const Options& options);
int runAnalyze(const Options& options);
int runParams(const Options& options);
int runDemo(const Options& options);

// The parameter changes over time that process and analyze apply: the
// automation file's and the melody's.
std::vector<AutomationEvent> timedChanges(const Options& options, PluginParameters& parameters);

}  // namespace tonequiver::cli
