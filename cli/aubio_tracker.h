// An independent witness of pitch: aubio's yin detector, which shares
// nothing with the plug-in's own detection, so that what it measures on the
// input and on the corrected output can be trusted to judge the correction.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "pitch_tracker.h"

namespace tonequiver::cli {

class AubioTracker final : public PitchTracker {
 public:
  // Setup only: allocates the detector for `sampleRate`.
  explicit AubioTracker(double sampleRate);
  ~AubioTracker() override;
  AubioTracker(const AubioTracker&) = delete;
  AubioTracker& operator=(const AubioTracker&) = delete;

  // Feeds samples of any count; a measurement is taken every hop.
  void process(const double* samples, size_t frames) override;

  const std::vector<MeasuredPitch>& measurements() const override { return measurements_; }
  double hopSeconds() const override;

  // Which detector measured, with its settings, for reports.
  std::string description() const override;

 private:
  struct Detector;  // aubio's objects, kept out of this header

  std::unique_ptr<Detector> detector_;
  std::vector<MeasuredPitch> measurements_;
  double sampleRate_;
  unsigned window_;
  unsigned hop_;
};

}  // namespace tonequiver::cli
