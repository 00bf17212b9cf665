// Finding and opening the plug-in a command runs: Tonequiver.so beside the
// command, then in the install location, unless --plugin names another.
#pragma once

#include <memory>
#include <string>

#include "options.h"
#include "plugin_host.h"
#include "plugin_parameters.h"

namespace tonequiver::cli {

// The plug-in path to use: `requested` when given, else the first existing
// default location. Throws RuntimeError listing the places looked at.
std::string locatePlugin(const std::string& requested);

// Loads and opens the plug-in for the given rate and block size (not yet
// resumed). Throws RuntimeError with the loader's message, or when the
// plug-in is not an effect with audio inputs and outputs.
std::unique_ptr<vsthost::Plugin> openPlugin(const std::string& path, double sampleRate,
                                            int blockSize);

// A plug-in opened for a command, with the command line's settings applied.
struct PluginSession {
  std::string path;
  std::unique_ptr<vsthost::Plugin> plugin;
  std::unique_ptr<PluginParameters> parameters;
};

// Locates, opens and sets up the plug-in: the command's defaults, the preset,
// then key and scale, then each --set; saves the result when --save-preset asks for it.
PluginSession openSession(const Options& options, double sampleRate, int blockSize);

// A four-character ID as text, for messages.
std::string idText(int32_t id);

}  // namespace tonequiver::cli
