// The cross-platform runner. Built for Linux against Tonequiver.so and
// cross-built for Windows against Tonequiver.dll (run under Wine in CI), so
// that one source checks the plug-in the same way on both:
//
//   windows_compat_runner run <plug-in> <output folder>
//       checks identity, parameters, chunk and latency, then writes the test
//       signal (input.f32) and the output for each compared setting;
//   windows_compat_runner compare <reference folder> <other folder> <largest> <rms>
//       compares two such folders: the largest difference may be <largest>
//       times the reference's peak, the RMS difference <rms> times its RMS.
//
// Ends with "checks: N passed, M failed" and exits non-zero on any failure.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "check.h"
#include "compare.h"
#include "plugin_checks.h"
#include "render.h"
#include "sample_file.h"
#include "test_signal.h"

namespace {

void run(const std::string& pluginPath, const std::string& folder) {
  compat::checkEntryPoints(pluginPath);
  std::string error;
  std::unique_ptr<vsthost::Plugin> plugin = vsthost::Plugin::load(pluginPath, error);
  if (!COMPAT_CHECK(plugin != nullptr)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return;
  }
  plugin->open();
  compat::checkIdentity(*plugin);
  compat::checkParameters(*plugin);
  compat::checkChunk(*plugin);
  compat::checkLatency(*plugin);
  plugin.reset();

  const std::vector<float> input = compat::makeTestSignal();
  COMPAT_CHECK(compat::writeSamples(folder + "/input.f32", input));
  for (const compat::Setting& setting : compat::comparedSettings()) {
    const std::vector<float> output = compat::render(pluginPath, setting, input);
    COMPAT_CHECK(compat::writeSamples(folder + "/" + setting.name + ".f32", output));
  }
}

bool parseNumber(const char* text, double& number) {
  char* end = nullptr;
  number = std::strtod(text, &end);
  return end != text && *end == '\0';
}

int usage() {
  std::fprintf(stderr,
               "usage: windows_compat_runner run <plug-in> <output folder>\n"
               "       windows_compat_runner compare <reference folder> <other folder> "
               "<largest> <rms>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "run" && argc == 4) {
    run(argv[2], argv[3]);
  } else if (mode == "compare" && argc == 6) {
    compat::Tolerance tolerance;
    if (!parseNumber(argv[4], tolerance.largest) || !parseNumber(argv[5], tolerance.rms)) {
      return usage();
    }
    compat::compareRuns(argv[2], argv[3], tolerance);
  } else {
    return usage();
  }
  const compat::CheckTally& counts = compat::tally();
  std::printf("checks: %d passed, %d failed\n", counts.passed, counts.failed);
  return counts.failed == 0 ? 0 : 1;
}
