// A pitch tracker on a thread of its own, beside the processing: the report's
// two trackers and the plug-in then run at once instead of one after another.
// The tracker is made on that thread too (for the independent tracker that
// loads the measuring module), so the plug-in starts on the file at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "pitch_tracker.h"
#include "serial_worker.h"

namespace tonequiver::cli {

class BackgroundTracker {
 public:
  using Factory = std::function<std::unique_ptr<PitchTracker>()>;

  // Setup only: starts the thread, which makes the tracker with `make`. The
  // first `skip` samples given are not measured (the plug-in's delay, so that
  // output readings line up with the input's).
  explicit BackgroundTracker(Factory make, int64_t skip = 0);

  // Hands a copy of the samples to the tracker's thread.
  void process(const double* samples, size_t frames);

  // Waits until every sample given is measured; rethrows what failed there
  // (a module that cannot be loaded, a rate the tracker cannot measure at).
  const PitchTracker& finished();

 private:
  std::unique_ptr<PitchTracker> tracker_;  // before the worker, which uses it
  int64_t toSkip_;
  SerialWorker worker_;
};

}  // namespace tonequiver::cli
