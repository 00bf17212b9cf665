/*
 * Compares two signals window by window through an EnergyProfile of each. levelChange walks the
 * input and looks up the output at start + lag, while runawayDb walks the output and looks back at
 * start - lag, so both need the lag found beforehand. Windows that do not fit inside their signal
 * are never read.
 */
#include "level_measures.h"

#include <algorithm>
#include <cmath>

#include "energy_profile.h"

namespace tonequiver::listening {
namespace {

double peakOf(const std::vector<double>& signal) {
  // The tiny start value keeps the peak ratio and its logarithm finite for silence.
  double peak = 1e-30;
  for (double s : signal) peak = std::max(peak, std::abs(s));
  return peak;
}

}  // namespace

LevelChange levelChange(const std::vector<double>& input, const std::vector<double>& output,
                        long lag, int rate) {
  const long window = rate / 10;
  const EnergyProfile in(input), out(output);
  std::vector<double> changes;
  LevelChange result;
  // Starting at minus infinity lets an output that is quieter everywhere report a negative rise.
  result.largestRiseDb = -INFINITY;
  for (long start = 0; in.holds(start, window); start += window) {
    const double inDb = in.levelDb(start, window);
    if (inDb <= kActivityFloorDb || !out.holds(start + lag, window)) continue;
    const double change = out.levelDb(start + lag, window) - inDb;
    changes.push_back(std::abs(change));
    result.largestRiseDb = std::max(result.largestRiseDb, change);
  }
  result.windows = static_cast<int>(changes.size());
  if (changes.empty()) {
    result.largestRiseDb = 0.0;  // no voice to compare
  } else {
    std::sort(changes.begin(), changes.end());
    // Nearest rank counts from one: 30 windows give ceil(28.5) = 29, so index 28 is taken.
    const size_t rank = static_cast<size_t>(std::ceil(0.95 * static_cast<double>(changes.size())));
    result.p95AbsChangeDb = changes[rank - 1];
  }
  result.peakRiseDb = 20.0 * std::log10(peakOf(output) / peakOf(input));
  return result;
}

double runawayDb(const std::vector<double>& input, const std::vector<double>& output, long lag,
                 int rate) {
  const long window = rate / 100;
  const long step = rate / 1000;
  constexpr long kReachSteps = 20;  // 20 ms either way, in steps of 1 ms
  const EnergyProfile in(input), out(output);
  double worst = -INFINITY;
  for (long start = 0; out.holds(start, window); start += step) {
    // With both sides floored at -50, an output burst at -20 dB over silence counts as 30 dB.
    const double outDb = std::max(out.levelDb(start, window), kActivityFloorDb);
    double loudestIn = kActivityFloorDb;
    for (long k = -kReachSteps; k <= kReachSteps; ++k) {
      const long s = start - lag + k * step;
      if (in.holds(s, window)) loudestIn = std::max(loudestIn, in.levelDb(s, window));
    }
    worst = std::max(worst, outDb - loudestIn);
  }
  return worst;
}

}  // namespace tonequiver::listening
