// What the command does without being told: it corrects. The plug-in starts
// at "Correction strength" 0 (the voice as sung), which stored host sessions
// rely on; the command starts at a hard tune instead, to the key and scale
// given or chromatically without one, and says so before it works.
#pragma once

#include <string>
#include <vector>

#include "automation.h"
#include "options.h"
#include "plugin_parameters.h"

namespace tonequiver::cli {

// Strength 1 and, without --key, every note snapping, for the commands that
// run audio (process, analyze). Applied before the preset, --key/--scale and
// --set, so that each of those overrides it. Tonequiver only.
void applyCommandDefaults(const Options& options, PluginParameters& parameters);

// The line that opens a run: the strength in effect, where it came from, the
// notes it corrects to and whether the automation `changes` move it. Empty
// for another plug-in.
std::string strengthLine(const Options& options, const PluginParameters& parameters,
                         const std::vector<AutomationEvent>& changes = {});

}  // namespace tonequiver::cli
