// The subcommands; each returns the exit status or throws UsageError or
// RuntimeError.
#pragma once

#include "options.h"

namespace tonequiver::cli {

int runProcess(const Options& options);
int runAnalyze(const Options& options);
int runParams(const Options& options);
int runDemo(const Options& options);

}  // namespace tonequiver::cli
