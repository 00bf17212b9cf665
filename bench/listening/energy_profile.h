// Running sums of squares of a signal, so that the level of any window costs
// two look-ups; the level and alignment measures all read windows this way.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace tonequiver::listening {

class EnergyProfile {
 public:
  explicit EnergyProfile(const std::vector<double>& signal) : sums_(signal.size() + 1, 0.0) {
    for (size_t i = 0; i < signal.size(); ++i) sums_[i + 1] = sums_[i] + signal[i] * signal[i];
  }
  long size() const { return static_cast<long>(sums_.size()) - 1; }
  bool holds(long start, long length) const { return start >= 0 && start + length <= size(); }
  // Mean square of [start, start + length); the window must lie inside.
  double meanSquare(long start, long length) const {
    return (sums_[start + length] - sums_[start]) / static_cast<double>(length);
  }
  // RMS level in dBFS of [start, start + length); the window must lie inside.
  double levelDb(long start, long length) const {
    return 10.0 * std::log10(std::max(meanSquare(start, length), 1e-30));
  }

 private:
  std::vector<double> sums_;
};

}  // namespace tonequiver::listening
