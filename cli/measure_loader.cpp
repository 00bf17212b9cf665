#include "measure_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "cli_error.h"
#include "command_folder.h"

namespace tonequiver::cli {
namespace {

// The module stays loaded until the command exits: trackers and their
// readings are the module's code and memory.
const MeasureModule& loadModule() {
  const std::vector<std::string> places =
      commandFileLocations(TONEQUIVER_MODULE_DIR_FROM_COMMAND, kMeasureModuleFile);
  for (const std::string& place : places) {
    if (access(place.c_str(), R_OK) != 0) continue;
    // Always an absolute path, so the loader searches no library path for it.
    void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) throw RuntimeError("cannot load " + place + ": " + dlerror());
    const auto entry = reinterpret_cast<MeasureModuleEntry>(dlsym(handle, kMeasureModuleEntry));
    const MeasureModule* module = entry != nullptr ? entry() : nullptr;
    if (module == nullptr || module->interface != kMeasureModuleInterface ||
        module->plotInputSize != sizeof(PlotInput)) {
      dlclose(handle);
      throw RuntimeError(place + " is not this command's measuring module");
    }
    return *module;
  }
  throw RuntimeError("cannot find " + std::string(kMeasureModuleFile) +
                     ", which --report, --json and --plot need (looked in " +
                     listAlternatives(places, " and ") + ")");
}

}  // namespace

const MeasureModule& measureModule() {
  // Both trackers of a report ask at once, each from its own thread; the
  // first loads, and a failure stands for the rest of the run.
  static std::mutex mutex;
  static const MeasureModule* module = nullptr;
  static std::string failure;
  std::lock_guard lock(mutex);
  if (module == nullptr && failure.empty()) {
    try {
      module = &loadModule();
    } catch (const RuntimeError& error) {
      failure = error.what();
    }
  }
  if (module == nullptr) throw RuntimeError(failure);
  return *module;
}

std::unique_ptr<PitchTracker> newIndependentTracker(double sampleRate) {
  return measureModule().newTracker(sampleRate);
}

}  // namespace tonequiver::cli
