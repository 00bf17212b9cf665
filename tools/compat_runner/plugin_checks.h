// What the runner checks of a loaded plug-in before it processes anything:
// identity, parameter names and displays, the stored-state chunk and the
// latency at two sample rates, as a host on either platform sees them.
#pragma once

#include <string>

#include "plugin_host.h"

namespace compat {

// Both entry points resolve through the platform's loader.
void checkEntryPoints(const std::string& pluginPath);

// Expects a freshly loaded and opened instance; leaves it at 44100 Hz.
void checkIdentity(vsthost::Plugin& plugin);
void checkParameters(vsthost::Plugin& plugin);
void checkChunk(vsthost::Plugin& plugin);
void checkLatency(vsthost::Plugin& plugin);

}  // namespace compat
