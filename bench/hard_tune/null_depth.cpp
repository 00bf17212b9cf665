/*
 * Compares an output with its input over the stretch both cover once the lag is applied. One
 * measure subtracts them sample by sample and relates the input's energy to what remains. The
 * other sums spectral power per band for each signal and keeps the band ratio furthest from 0 dB,
 * sign included.
 */
#include "null_depth.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "real_fft.h"

namespace tonequiver::hard_tune {
namespace {

constexpr int32_t kFrame = 4096;

// Power per third-octave band from 100 Hz to topHz of x[from, from + length).
std::vector<double> bandPowers(const std::vector<double>& x, long from, long length, int rate,
                               double topHz) {
  std::vector<double> edges;
  // Edges climb by a third of an octave and topHz closes the last band, which may be narrower:
  // with 20000 Hz it runs from about 16127 Hz.
  for (double edge = 100.0; edge < topHz; edge *= std::cbrt(2.0)) edges.push_back(edge);
  edges.push_back(topHz);
  RealFft fft(kFrame);
  std::vector<float> frame(kFrame), re(kFrame / 2 + 1), im(kFrame / 2 + 1);
  std::vector<double> power(edges.size() - 1, 0.0);
  // Only whole frames count, so a tail is dropped and a stretch under 4096 samples leaves every
  // band at zero.
  for (long start = from; start + kFrame <= from + length; start += kFrame / 2) {
    for (int32_t i = 0; i < kFrame; ++i) {
      const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / kFrame);
      frame[static_cast<size_t>(i)] =
          static_cast<float>(window * x[static_cast<size_t>(start + i)]);
    }
    fft.forward(frame.data(), re.data(), im.data());
    size_t band = 0;
    for (size_t k = 1; k < kFrame / 2; ++k) {
      const double hz = static_cast<double>(k) * rate / kFrame;
      if (hz < edges.front()) continue;
      while (band + 1 < edges.size() && hz >= edges[band + 1]) ++band;
      if (band + 1 >= edges.size()) break;
      const double r = re[k];
      const double i = im[k];
      power[band] += r * r + i * i;
    }
  }
  return power;
}

// The input samples [first, last) whose output sample i + lag exists.
void overlap(size_t inputSize, size_t outputSize, long lag, long& first, long& last) {
  // With 20000 samples each, lag 7 gives [0, 19993) and lag -7 gives [7, 20000).
  first = std::max(0L, -lag);
  last = std::min(static_cast<long>(inputSize), static_cast<long>(outputSize) - lag);
}

}  // namespace

double nullDepthDb(const std::vector<double>& input, const std::vector<double>& output, long lag) {
  long first = 0, last = 0;
  overlap(input.size(), output.size(), lag, first, last);
  double signal = 0.0, residual = 0.0;
  for (long i = first; i < last; ++i) {
    const double in = input[static_cast<size_t>(i)];
    const double difference = output[static_cast<size_t>(i + lag)] - in;
    signal += in * in;
    residual += difference * difference;
  }
  if (residual == 0.0) return std::numeric_limits<double>::infinity();
  return 10.0 * std::log10(signal / residual);
}

double worstBandDeviationDb(const std::vector<double>& input, const std::vector<double>& output,
                            long lag, int rate, double topHz) {
  long first = 0, last = 0;
  overlap(input.size(), output.size(), lag, first, last);
  // Already moved by the lag, so both signals are framed over the same stretch and the unscaled
  // powers can be divided directly.
  std::vector<double> shifted(output.begin() + first + lag, output.begin() + last + lag);
  const std::vector<double> in = bandPowers(input, first, last - first, rate, topHz);
  const std::vector<double> out = bandPowers(shifted, 0, last - first, rate, topHz);
  double worst = 0.0;
  for (size_t b = 0; b < in.size(); ++b) {
    if (in[b] <= 0.0) continue;
    // The tiny addend keeps the logarithm finite when the output has no power in a band.
    const double deviation = 10.0 * std::log10((out[b] + 1e-300) / in[b]);
    if (std::fabs(deviation) > std::fabs(worst)) worst = deviation;
  }
  return worst;
}

}  // namespace tonequiver::hard_tune
