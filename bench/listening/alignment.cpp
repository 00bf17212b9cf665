#include "alignment.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "energy_profile.h"

namespace tonequiver::listening {
namespace {

constexpr long kEnvelopeStep = 16;
constexpr double kFloorDb = -70.0;

// Level in dB over 20 ms (longer than any sung pitch period, so the envelope does
// not ripple with the pitch) centred on every kEnvelopeStep-th sample, floored at
// kFloorDb and less its mean. In dB, where notes start and stop weighs more than
// how loud they are, so an output whose level is wrong still lines up.
std::vector<double> envelope(const std::vector<double>& signal, int rate) {
  const EnergyProfile energy(signal);
  const long window = rate / 50;
  std::vector<double> env(signal.size() / kEnvelopeStep);
  double mean = 0.0;
  for (size_t b = 0; b < env.size(); ++b) {
    const long start = std::clamp(static_cast<long>(b) * kEnvelopeStep - window / 2, 0L,
                                  std::max(0L, energy.size() - window));
    env[b] =
        energy.holds(start, window) ? std::max(energy.levelDb(start, window), kFloorDb) : kFloorDb;
    mean += env[b];
  }
  if (!env.empty()) mean /= static_cast<double>(env.size());
  for (double& e : env) e -= mean;
  return env;
}

// Sum of a[i] * b[i + lag] over the overlap.
double correlationAt(const std::vector<double>& a, const std::vector<double>& b, long lag) {
  const long begin = std::max(0L, -lag);
  const long end = std::min(static_cast<long>(a.size()), static_cast<long>(b.size()) - lag);
  double sum = 0.0;
  for (long i = begin; i < end; ++i) sum += a[i] * b[i + lag];
  return sum;
}

long bestLag(const std::vector<double>& a, const std::vector<double>& b, long from, long to) {
  long best = 0;
  double bestValue = -std::numeric_limits<double>::infinity();
  for (long lag = from; lag <= to; ++lag) {
    const double value = correlationAt(a, b, lag);
    if (value > bestValue) {
      bestValue = value;
      best = lag;
    }
  }
  return best;
}

}  // namespace

long findLag(const std::vector<double>& input, const std::vector<double>& output, long maxLag,
             int rate) {
  const long coarseRange = maxLag / kEnvelopeStep;
  const long coarse = kEnvelopeStep * bestLag(envelope(input, rate), envelope(output, rate),
                                              -coarseRange, coarseRange);
  // Within one envelope step the signals themselves decide, which is exact when
  // the output keeps the input's pitch and harmless when it does not.
  const long from = std::max(-maxLag, coarse - kEnvelopeStep);
  const long to = std::min(maxLag, coarse + kEnvelopeStep);
  return bestLag(input, output, from, to);
}

}  // namespace tonequiver::listening
