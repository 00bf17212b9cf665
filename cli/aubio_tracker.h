// An independent witness of pitch: aubio's yin detector, which shares
// nothing with the plug-in's own detection, so that what it measures on the
// input and on the corrected output can be trusted to judge the correction.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tonequiver::cli {

struct MeasuredPitch {
  double seconds;  // centre of the analysis window
  double hz;       // 0 when unvoiced
  bool voiced() const { return hz > 0.0; }
};

class AubioTracker {
 public:
  // Setup only: allocates the detector for `sampleRate`.
  explicit AubioTracker(double sampleRate);
  ~AubioTracker();
  AubioTracker(const AubioTracker&) = delete;
  AubioTracker& operator=(const AubioTracker&) = delete;

  // Feeds samples of any count; a measurement is taken every hop.
  void process(const double* samples, size_t frames);

  const std::vector<MeasuredPitch>& measurements() const { return measurements_; }
  double hopSeconds() const;

  // Which detector measured, with its settings, for reports.
  std::string description() const;

 private:
  struct Detector;  // aubio's objects, kept out of this header

  std::unique_ptr<Detector> detector_;
  std::vector<MeasuredPitch> measurements_;
  double sampleRate_;
  unsigned window_;
  unsigned hop_;
};

}  // namespace tonequiver::cli
