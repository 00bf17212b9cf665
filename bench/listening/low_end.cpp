/*
 * Measures how much of a signal lies under 20 Hz by filtering a copy and comparing energies. Two
 * low-pass sections run in place over the copy, first forwards and then through reverse iterators,
 * and the squares that remain are set against the reference's.
 */
#include "low_end.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tonequiver::listening {
namespace {

// One low-pass biquad section (bilinear transform, direct form I).
struct Biquad {
  double b0, b1, b2, a1, a2;

  static Biquad lowPass(double cutoffHz, double q, int rate) {
    const double w = 2.0 * std::numbers::pi * cutoffHz / rate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double c = std::cos(w);
    // Dividing by a0 lets run() leave it out; the gain at 0 Hz is then exactly 1.
    return {(1.0 - c) / 2.0 / a0, (1.0 - c) / a0, (1.0 - c) / 2.0 / a0, -2.0 * c / a0,
            (1.0 - alpha) / a0};
  }

  template <typename Iterator>
  void run(Iterator begin, Iterator end) const {
    // The history is local, so every pass starts from rest and one section can serve both
    // directions.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (Iterator it = begin; it != end; ++it) {
      const double x = *it;
      const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      *it = y;
    }
  }
};

double energy(const std::vector<double>& signal) {
  double sum = 0.0;
  for (double s : signal) sum += s * s;
  return sum;
}

}  // namespace

double energyBelow20HzDb(const std::vector<double>& signal, const std::vector<double>& reference,
                         int rate) {
  // The two sections of a 4th-order Butterworth: Q = 1 / (2 cos(pi/8)) and 1 / (2 cos(3 pi/8)).
  const std::array<Biquad, 2> sections = {Biquad::lowPass(20.0, 0.54119610, rate),
                                          Biquad::lowPass(20.0, 1.30656296, rate)};
  std::vector<double> low = signal;
  for (const Biquad& s : sections) s.run(low.begin(), low.end());
  for (const Biquad& s : sections) s.run(low.rbegin(), low.rend());
  // The floors keep silence finite: two silent signals give 0 dB.
  return 10.0 * std::log10(std::max(energy(low), 1e-30) / std::max(energy(reference), 1e-30));
}

}  // namespace tonequiver::listening
