/*
 * Runs a pitch tracker through jobs posted to a SerialWorker: the first makes the tracker, and
 * each later one measures a copied block.
 */
#include "background_tracker.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tonequiver::cli {

BackgroundTracker::BackgroundTracker(Factory make, int64_t skip) : toSkip_(skip) {
  worker_.post([this, make = std::move(make)] { tracker_ = make(); });
}

void BackgroundTracker::process(const double* samples, size_t frames) {
  // With 100 samples left to skip, a block of 256 posts its last 156, and later blocks are posted
  // whole.
  const size_t skip = static_cast<size_t>(std::min<int64_t>(toSkip_, static_cast<int64_t>(frames)));
  toSkip_ -= static_cast<int64_t>(skip);
  if (skip == frames) return;
  worker_.post([this, block = std::vector<double>(samples + skip, samples + frames)] {
    tracker_->process(block.data(), block.size());
  });
}

const PitchTracker& BackgroundTracker::finished() {
  worker_.finish();
  return *tracker_;
}

}  // namespace tonequiver::cli
