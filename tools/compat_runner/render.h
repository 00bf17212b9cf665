// Runs the test signal through the plug-in as a host would, with the settings
// whose output the two platforms must agree on.
#pragma once

#include <string>
#include <vector>

#include "plugin_host.h"

namespace compat {

struct Setting {
  const char* name;  // also the output file's stem
  std::vector<std::pair<int32_t, float>> positions;
};

// The plug-in's defaults, and hard tune: every note a snap target, full
// correction strength.
std::vector<Setting> comparedSettings();

// Loads a fresh instance, applies the setting, processes `input` in blocks of
// 512 through the 32-bit replacing callback at 44100 Hz and answers output
// channel 0. Checks that both outputs carry the same samples and that every
// sample is finite. Empty when the plug-in does not load.
std::vector<float> render(const std::string& pluginPath, const Setting& setting,
                          const std::vector<float>& input);

}  // namespace compat
