// Several inputs in one call: `process -o OUTDIR a.wav b.wav …` writes each
// input into OUTDIR under its own name, several files at once, each in a
// process of its own with its own plug-in instances, so that a file that
// fails (or crashes the plug-in) stops no other.
#pragma once

#include <string>

#include "options.h"

namespace tonequiver::cli {

// OUTDIR/NAME for the input `input`.
std::string batchOutputPath(const std::string& folder, const std::string& input);

// Processes every input; one summary line a file on standard error, then a
// closing count. Returns 0 when every file was written, 1 otherwise.
int runBatch(const Options& options);

}  // namespace tonequiver::cli
