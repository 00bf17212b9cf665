/*
 * Draws a one-line progress bar on standard error and measures processing speed with a steady
 * clock. Whether the bar is shown is decided once, at construction; update then redraws it in
 * place and finish blanks it. The timing methods work whether or not the bar is shown.
 */
#include "progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tonequiver::cli {
namespace {

constexpr double kShortFileSeconds = 5.0;
constexpr int kBarWidth = 30;

}  // namespace

// A shown bar implies a total above zero, which update relies on when it divides. lastDrawn_
// starts equal to start_, so the first drawing waits 100 ms.
Progress::Progress(int64_t totalFrames, double sampleRate, bool quiet)
    : totalFrames_(totalFrames),
      sampleRate_(sampleRate),
      shown_(!quiet && isatty(STDERR_FILENO) == 1 && totalFrames > 0 &&
             static_cast<double>(totalFrames) / sampleRate > kShortFileSeconds),
      start_(std::chrono::steady_clock::now()),
      lastDrawn_(start_) {}

double Progress::elapsedSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

double Progress::speed(int64_t frames) const {
  // The floor of one microsecond keeps the division finite right after the start.
  const double elapsed = std::max(elapsedSeconds(), 1e-6);
  return static_cast<double>(frames) / sampleRate_ / elapsed;
}

void Progress::update(int64_t framesDone) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastDrawn_ < std::chrono::milliseconds(100)) return;
  lastDrawn_ = now;
  const double fraction =
      std::clamp(static_cast<double>(framesDone) / static_cast<double>(totalFrames_), 0.0, 1.0);
  // Rounds down, so the bar is full only at the very end: 0.99 fills 29 of 30 places.
  const int filled = static_cast<int>(fraction * kBarWidth);
  char bar[kBarWidth + 1];
  for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '-';
  bar[kBarWidth] = '\0';
  const double elapsed = elapsedSeconds();
  std::fprintf(stderr, "\r[%s] %3d%%  %d:%02d elapsed  %.1fx real time ", bar,
               static_cast<int>(fraction * 100.0), static_cast<int>(elapsed) / 60,
               static_cast<int>(elapsed) % 60, speed(framesDone));
  std::fflush(stderr);
}

void Progress::finish() {
  if (!shown_) return;
  // Pads an empty string to 80 columns to cover the old line, then returns the cursor to its
  // start.
  std::fprintf(stderr, "\r%*s\r", kBarWidth + 50, "");
  std::fflush(stderr);
}

double decibels(double linear) {
  // Half of full scale gives about -6.02; zero and negative values give minus infinity.
  return linear > 0.0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

}  // namespace tonequiver::cli
