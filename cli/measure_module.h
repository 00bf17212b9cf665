// The contract between the command and its measuring module: the shared
// module that holds the independent pitch tracker (aubio, which brings in
// ffmpeg's codecs) and the pitch picture (cairo, with its fonts and X11
// libraries). The command loads it only for --report, --json and --plot, so
// that help, params and a plain process start with the few libraries they
// need. Both sides are built from the same tree; the interface number (to be
// raised with any change of PitchTracker, MeasuredPitch, PlotInput or this
// table) and the size of PlotInput guard against a module left over from
// another build.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pitch_plot.h"
#include "pitch_tracker.h"

namespace tonequiver::cli {

inline constexpr uint32_t kMeasureModuleInterface = 1;
inline constexpr const char* kMeasureModuleFile = "tonequiver-measure.so";
// The one symbol the module exports.
inline constexpr const char* kMeasureModuleEntry = "tonequiver_measure_module";

struct MeasureModule {
  uint32_t interface;
  uint32_t plotInputSize;
  // Setup only: allocates. Throws RuntimeError when the tracker cannot
  // measure at this rate.
  std::unique_ptr<PitchTracker> (*newTracker)(double sampleRate);
  // Draws the picture and writes it as a PNG; throws RuntimeError.
  void (*writePitchPlot)(const std::string& path, const PlotInput& input);
};

using MeasureModuleEntry = const MeasureModule* (*)();

}  // namespace tonequiver::cli
