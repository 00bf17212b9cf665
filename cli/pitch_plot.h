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

struct PlotInput {
  std::string title;
  double durationSeconds = 0.0;
  std::vector<HopReport> hops;
  std::array<int32_t, 12> noteStates{};  // A first: -1 out, 0 in, 1 snap
  std::vector<MeasuredPitch> measured;   // drawn when not empty
  bool measuredIsOutput = false;         // else measured on the input
  double referenceA = 440.0;             // Hz, for placing the measured pitch
};

// Writes a kPlotWidth x kPlotHeight PNG; throws RuntimeError.
void writePitchPlot(const std::string& path, const PlotInput& input);

}  // namespace tonequiver::cli
