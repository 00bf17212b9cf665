// The progress bar on standard error (only on a terminal, only for files
// longer than a few seconds) and the closing summary line.
#pragma once

#include <chrono>
#include <cstdint>

namespace tonequiver::cli {

class Progress {
 public:
  Progress(int64_t totalFrames, double sampleRate, bool quiet);
  void update(int64_t framesDone);
  void finish();  // clears the bar

  double elapsedSeconds() const;
  // Audio seconds per wall-clock second for `frames` processed.
  double speed(int64_t frames) const;

 private:
  int64_t totalFrames_;
  double sampleRate_;
  bool shown_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDrawn_;
};

// Level of a linear peak in dBFS, for messages.
double decibels(double linear);

}  // namespace tonequiver::cli
