#include "test_signal.h"

#include <cmath>

namespace compat {

namespace {

constexpr double kPi = 3.14159265358979323846;

constexpr double kSeconds = 3.0;
constexpr double kHoldSeconds = 0.75;  // the first and the last pitch are held this long
constexpr double kStartHz = 211.0;     // between G#3 and A3, far from either
constexpr double kEndHz = 290.0;       // between C#4 and D4
constexpr int kHarmonics = 6;          // amplitudes 1/k, like a soft vowel
constexpr double kLevel = 0.25;        // peak stays well below full scale
constexpr double kFadeSeconds = 0.01;  // no click at either end

double frequencyAt(double seconds) {
  if (seconds < kHoldSeconds) return kStartHz;
  const double glideSeconds = kSeconds - 2.0 * kHoldSeconds;
  if (seconds < kHoldSeconds + glideSeconds) {
    return kStartHz + (kEndHz - kStartHz) * (seconds - kHoldSeconds) / glideSeconds;
  }
  return kEndHz;
}

double fadeAt(double seconds) {
  const double toEnd = kSeconds - seconds;
  const double edge = seconds < toEnd ? seconds : toEnd;
  return edge < kFadeSeconds ? edge / kFadeSeconds : 1.0;
}

}  // namespace

double sineOfCycles(double cycles) {
  // Reduce to [-1/2, 1/2) cycle (floor is exact in every runtime), then fold
  // into [-pi/2, pi/2] where the odd Taylor series to x^21 is accurate to
  // (pi/2)^23 / 23! ≈ 1e-13.
  double x = 2.0 * kPi * (cycles - std::floor(cycles + 0.5));
  if (x > kPi / 2.0) x = kPi - x;
  if (x < -kPi / 2.0) x = -kPi - x;
  const double x2 = x * x;
  double term = x;
  double sum = x;
  for (int n = 3; n <= 21; n += 2) {
    term *= -x2 / (static_cast<double>(n - 1) * static_cast<double>(n));
    sum += term;
  }
  return sum;
}

// setup only: allocates
std::vector<float> makeTestSignal(double sampleRate) {
  const auto frames = static_cast<size_t>(kSeconds * sampleRate);
  std::vector<float> signal(frames);
  double phase = 0.0;  // cycles of the fundamental
  for (size_t i = 0; i < frames; ++i) {
    const double seconds = static_cast<double>(i) / sampleRate;
    double sample = 0.0;
    for (int k = 1; k <= kHarmonics; ++k) {
      sample += sineOfCycles(phase * static_cast<double>(k)) / static_cast<double>(k);
    }
    signal[i] = static_cast<float>(kLevel * fadeAt(seconds) * sample);
    phase += frequencyAt(seconds) / sampleRate;
    phase -= std::floor(phase);
  }
  return signal;
}

}  // namespace compat
