// How far two renderings of the same input lie apart, sample for sample (no
// alignment: both come from the same input through the same settings):
//   output_null A.wav B.wav
// prints the null depth of B against A in dB (+inf when they are equal), the
// largest difference of a sample and the level of B against A in dB. For
// checking that a change of the arithmetic leaves the output where it was. It
// measures and prints; it asserts nothing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "mono_audio.h"
#include "null_depth.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: output_null A.wav B.wav\n");
    return 2;
  }
  try {
    const auto a = tonequiver::listening::readMono(argv[1]);
    const auto b = tonequiver::listening::readMono(argv[2]);
    if (a.rate != b.rate || a.samples.size() != b.samples.size()) {
      std::fprintf(stderr, "output_null: the two files differ in rate or length\n");
      return 1;
    }
    double largest = 0.0, powerA = 0.0, powerB = 0.0;
    for (size_t i = 0; i < a.samples.size(); ++i) {
      largest = std::max(largest, std::fabs(a.samples[i] - b.samples[i]));
      powerA += a.samples[i] * a.samples[i];
      powerB += b.samples[i] * b.samples[i];
    }
    const double levelDb = powerA > 0.0 ? 10.0 * std::log10(powerB / powerA) : 0.0;
    std::printf("%.1f\t%.3g\t%.4f\n", tonequiver::hard_tune::nullDepthDb(a.samples, b.samples, 0),
                largest, levelDb);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "output_null: %s\n", error.what());
    return 1;
  }
  return 0;
}
