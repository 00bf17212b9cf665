// The measuring module's single export: the table of what it offers.
#include <memory>

#include "aubio_tracker.h"
#include "measure_module.h"

namespace tonequiver::cli {
namespace {

std::unique_ptr<PitchTracker> newAubioTracker(double sampleRate) {
  return std::make_unique<AubioTracker>(sampleRate);
}

constexpr MeasureModule kModule{kMeasureModuleInterface, sizeof(PlotInput), newAubioTracker,
                                writePitchPlot};

}  // namespace
}  // namespace tonequiver::cli

extern "C" __attribute__((visibility("default"))) const tonequiver::cli::MeasureModule*
tonequiver_measure_module() {
  return &tonequiver::cli::kModule;
}
