// Level measures of an effect's output against its input, both already lined
// up by the lag between them: how far the level moves per 100 ms of voice, how
// far the peak rises, and whether any short burst grows above the input.
#pragma once

#include <vector>

namespace tonequiver::listening {

// Input windows quieter than this are not voice and are left out of the level
// measures; short-window levels are floored here so noise does not count as runaway.
constexpr double kActivityFloorDb = -50.0;

struct LevelChange {
  int windows = 0;              // 100 ms input windows above the activity floor
  double p95AbsChangeDb = 0.0;  // 95th percentile (nearest rank) of |output - input|
  double largestRiseDb = 0.0;   // largest output - input over those windows
  double peakRiseDb = 0.0;      // output's sample peak over the input's
};

// output[i + lag] is the output sample that belongs to input[i].
LevelChange levelChange(const std::vector<double>& input, const std::vector<double>& output,
                        long lag, int rate);

// The largest excess of any 10 ms output window (1 ms steps) over the loudest 10 ms
// input window starting within 20 ms of it, both floored at kActivityFloorDb
// (so it is at most 0 when the output never rises above the input).
double runawayDb(const std::vector<double>& input, const std::vector<double>& output, long lag,
                 int rate);

}  // namespace tonequiver::listening
