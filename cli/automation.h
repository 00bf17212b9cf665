// Parameter automation from a CSV file, one change a line:
//   seconds, parameter name, value
// separated by commas, semicolons or tabs, as the file's first line is.
// Blank lines and lines starting with '#' are skipped, and so is a first line
// that does not start with a number (a header); a file without any change is
// refused. A change takes effect at the
// block boundary at or before its time, as a host's automation does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin_parameters.h"

namespace tonequiver::cli {

struct AutomationEvent {
  double seconds;
  int index;
  float position;
};

// Reads and resolves the file against the plug-in's parameters; the events
// come back in time order (lines with equal times in file order). Throws
// UsageError naming the line at fault.
std::vector<AutomationEvent> readAutomation(const std::string& path, PluginParameters& parameters);

// Hands out the events due before a block ends.
class AutomationCursor {
 public:
  AutomationCursor(std::vector<AutomationEvent> events, double sampleRate)
      : events_(std::move(events)), sampleRate_(sampleRate) {}

  // Calls `apply(event)` for each event due in the block [start, start + frames).
  template <typename Apply>
  void dueBefore(int64_t start, int64_t frames, Apply&& apply) {
    const double end = static_cast<double>(start + frames);
    while (next_ < events_.size() && events_[next_].seconds * sampleRate_ < end) {
      apply(events_[next_]);
      ++next_;
    }
  }

 private:
  std::vector<AutomationEvent> events_;
  double sampleRate_;
  size_t next_ = 0;
};

}  // namespace tonequiver::cli
