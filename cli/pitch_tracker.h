// What the command knows of the independent pitch tracker: its readings and
// how to feed it. The tracker itself lives in the measuring module, loaded
// only by the commands that report or plot, so that its libraries cost
// nothing to the others.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tonequiver::cli {

struct MeasuredPitch {
  double seconds;  // centre of the analysis window
  double hz;       // 0 when unvoiced
  bool voiced() const { return hz > 0.0; }
};

class PitchTracker {
 public:
  virtual ~PitchTracker() = default;

  // Feeds samples of any count; a measurement is taken every hop.
  virtual void process(const double* samples, size_t frames) = 0;

  virtual const std::vector<MeasuredPitch>& measurements() const = 0;
  virtual double hopSeconds() const = 0;

  // Which detector measured, with its settings, for reports.
  virtual std::string description() const = 0;
};

}  // namespace tonequiver::cli
