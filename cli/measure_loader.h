// The measuring module, loaded the first time a command reports or plots.
#pragma once

#include "measure_module.h"

namespace tonequiver::cli {

// Any thread: loads the module on first use, beside the command (a build
// tree) or where `cmake --install` puts it, found from the command's folder;
// nothing from the environment or the command line takes part. Throws
// RuntimeError naming the places looked at, or with the loader's message.
const MeasureModule& measureModule();

// Any thread: the independent tracker from the module, set up for `sampleRate`.
std::unique_ptr<PitchTracker> newIndependentTracker(double sampleRate);

}  // namespace tonequiver::cli
