// tonequiver params: the plug-in's parameters as the plug-in shows them.
#include <algorithm>
#include <cstdio>

#include "commands.h"
#include "plugin_session.h"

namespace tonequiver::cli {

int runParams(const Options& options) {
  PluginSession session = openSession(options, 44100.0, 512);
  vsthost::Plugin& plugin = *session.plugin;
  PluginParameters& parameters = *session.parameters;
  if (options.quiet) return 0;
  std::printf("%s (%s), ID '%s', version %d, %d parameters, latency %d samples\n",
              plugin.effectName().c_str(), plugin.vendorString().c_str(),
              idText(plugin.uniqueId()).c_str(), plugin.version(), parameters.count(),
              plugin.initialDelay());
  int nameWidth = 4;
  for (int i = 0; i < parameters.count(); ++i) {
    nameWidth = std::max(nameWidth, static_cast<int>(parameters.name(i).size()));
  }
  // The value is the real value for Tonequiver and the host's normalised
  // position for any other plug-in.
  std::printf("%5s  %-*s  %10s  %-12s  %s\n", "index", nameWidth, "name",
              parameters.isTonequiver() ? "value" : "position", "display", "label");
  for (int i = 0; i < parameters.count(); ++i) {
    const double value =
        parameters.isTonequiver() ? parameters.value(i) : static_cast<double>(plugin.parameter(i));
    std::printf("%5d  %-*s  %10.6g  %-12s  %s\n", i, nameWidth, parameters.name(i).c_str(), value,
                plugin.paramDisplay(i).c_str(), plugin.paramLabel(i).c_str());
  }
  return 0;
}

}  // namespace tonequiver::cli
