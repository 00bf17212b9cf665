// The pitch picture: detected and target pitch over time on a piano-roll
// grid, one row a semitone, with the scale's notes shaded, so that a glance
// shows what the correction did; beside them the pitch the independent
// tracker measured, on the output (what the correction achieved) or on the
// input (a second opinion on the detection).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hop_report.h"
#include "pitch_tracker.h"

namespace tonequiver::cli {

constexpr int kPlotWidth = 1200;
constexpr int kPlotHeight = 600;

// The stretch of time shown and the picture's size in pixels; an end of 0 is
// the end of the file.
struct PlotView {
  double startSeconds = 0.0;
  double endSeconds = 0.0;
  int width = kPlotWidth;
  int height = kPlotHeight;
};

struct PlotInput {
  std::string title;
  bool sharps = false;  // the note names spelt with sharps, else with flats
  double durationSeconds = 0.0;
  std::vector<HopReport> hops;
  std::array<int32_t, 12> noteStates{};  // A first: -1 out, 0 in, 1 snap
  std::vector<MeasuredPitch> measured;   // drawn when not empty
  bool measuredIsOutput = false;         // else measured on the input
  double referenceA = 440.0;             // Hz, for placing the measured pitch
  PlotView view;
};

// Writes a PNG of the view's size; throws RuntimeError, also for a view that
// starts after the end of the file.
void writePitchPlot(const std::string& path, const PlotInput& input);

}  // namespace tonequiver::cli
