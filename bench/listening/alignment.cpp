#include "alignment.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tonequiver::listening {
namespace {

constexpr long kEnvelopeStep = 16;

// Mean absolute value over consecutive blocks of kEnvelopeStep samples, less its mean.
std::vector<double> envelope(const std::vector<double>& signal) {
  std::vector<double> env(signal.size() / kEnvelopeStep);
  double mean = 0.0;
  for (size_t b = 0; b < env.size(); ++b) {
    double sum = 0.0;
    for (size_t i = 0; i < kEnvelopeStep; ++i) sum += std::abs(signal[b * kEnvelopeStep + i]);
    env[b] = sum / kEnvelopeStep;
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

long findLag(const std::vector<double>& input, const std::vector<double>& output, long maxLag) {
  const long coarseRange = maxLag / kEnvelopeStep;
  const long coarse =
      kEnvelopeStep * bestLag(envelope(input), envelope(output), -coarseRange, coarseRange);
  const long from = std::max(-maxLag, coarse - 2 * kEnvelopeStep);
  const long to = std::min(maxLag, coarse + 2 * kEnvelopeStep);
  return bestLag(input, output, from, to);
}

}  // namespace tonequiver::listening
