// The pitch picture: detected and target pitch over time on a piano-roll
// grid, one row a semitone, with the scale's notes shaded, so that a glance
// shows what the correction did.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pitch_tracker.h"

namespace tonequiver::cli {

constexpr int kPlotWidth = 1200;
constexpr int kPlotHeight = 600;

struct PlotInput {
  std::string title;
  double durationSeconds = 0.0;
  std::vector<HopReport> hops;
  std::array<int32_t, 12> noteStates{};  // A first: -1 out, 0 in, 1 snap
};

// Writes a kPlotWidth x kPlotHeight PNG; throws RuntimeError.
void writePitchPlot(const std::string& path, const PlotInput& input);

}  // namespace tonequiver::cli
