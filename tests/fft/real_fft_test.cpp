#include "real_fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "real_fft_reference.h"
#include "test_seed.h"

namespace tonequiver {
namespace {

using Floats = std::vector<float>;

Floats randomFloats(size_t count, uint32_t seed) {
  // TONEQUIVER_SEED moves every call's seed by the same amount.
  std::mt19937 gen(seed + ::test::seedFromEnvironment(0));
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  Floats v(count);
  for (float& x : v) x = dist(gen);
  return v;
}

double l2Norm(const Floats& v) {
  double s = 0.0;
  for (float x : v) s += static_cast<double>(x) * static_cast<double>(x);
  return std::sqrt(s);
}

// Error bound of a fast transform in single precision: its rounding error is
// at most a small multiple of (log2(n) + 1) * FLT_EPSILON times the 2-norm of
// the exact result (log2(n) passes of butterflies with rounded twiddles, plus
// the fold). Used per element, where it is safe by a wide margin.
double tolerance(int32_t n, double resultNorm) {
  return 8.0 * (std::log2(static_cast<double>(n)) + 1.0) * static_cast<double>(FLT_EPSILON) *
         resultNorm;
}

// The unnormalised Hartley transform scales the 2-norm by sqrt(n).
double transformNorm(int32_t n, double inputNorm) {
  return std::sqrt(n) * inputNorm;
}

template <typename Expected>
void expectNear(const Floats& actual, const Expected& expected, double tol, const char* what) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    ASSERT_NEAR(static_cast<double>(actual[i]), static_cast<double>(expected[i]), tol)
        << what << " at index " << i;
  }
}

struct Spectrum {
  Floats re, im;
  explicit Spectrum(int32_t n) : re(static_cast<size_t>(n / 2 + 1)), im(re.size()) {}
};

class RealFftSizes : public ::testing::TestWithParam<int32_t> {};

// Every size from the first pass alone (4, 8) through one radix-4 stage (16, 32)
// to the sizes the engine uses and beyond.
INSTANTIATE_TEST_SUITE_P(PowersOfTwo, RealFftSizes,
                         ::testing::Values(4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096));

TEST_P(RealFftSizes, ForwardMatchesDirectSumsAndLeavesItsInputAlone) {
  const int32_t n = GetParam();
  RealFft fft(n);
  EXPECT_EQ(fft.size(), n);
  EXPECT_EQ(fft.binCount(), n / 2 + 1);

  const Floats x = randomFloats(static_cast<size_t>(n), 1);
  const Floats xCopy = x;
  Spectrum s(n);
  fft.forward(x.data(), s.re.data(), s.im.data());
  EXPECT_EQ(x, xCopy);

  std::vector<double> re, im;
  DirectSums(n).forward(x, re, im);
  const double tol = tolerance(n, transformNorm(n, l2Norm(x)));
  expectNear(s.re, re, tol, "re");
  expectNear(s.im, im, tol, "im");
  EXPECT_EQ(s.im[0], 0.0f);
  EXPECT_EQ(s.im[static_cast<size_t>(n / 2)], 0.0f);
}

TEST_P(RealFftSizes, InverseMatchesDirectSumsAndIgnoresTheEndImaginaryParts) {
  const int32_t n = GetParam();
  RealFft fft(n);
  Spectrum s(n);
  s.re = randomFloats(s.re.size(), 2);
  s.im = randomFloats(s.im.size(), 3);
  s.im[0] = 0.0f;
  s.im[static_cast<size_t>(n / 2)] = 0.0f;

  Floats out(static_cast<size_t>(n));
  fft.inverse(s.re.data(), s.im.data(), out.data());
  // The unfolded Hartley input h has |h|^2 = re0^2 + re(n/2)^2 + 2 sum (re^2 + im^2).
  const double hNorm =
      std::sqrt(2.0 * l2Norm(s.re) * l2Norm(s.re) + 2.0 * l2Norm(s.im) * l2Norm(s.im));
  expectNear(out, DirectSums(n).inverse(s.re, s.im), tolerance(n, transformNorm(n, hNorm)),
             "output");

  // Garbage in im[0] and im[n/2] must not change a single bit of the output.
  Spectrum dirty = s;
  dirty.im[0] = 123.5f;
  dirty.im[static_cast<size_t>(n / 2)] = -7.25f;
  const Spectrum dirtyCopy = dirty;
  Floats dirtyOut(static_cast<size_t>(n));
  fft.inverse(dirty.re.data(), dirty.im.data(), dirtyOut.data());
  EXPECT_EQ(dirtyOut, out);
  EXPECT_EQ(dirty.re, dirtyCopy.re);
  EXPECT_EQ(dirty.im, dirtyCopy.im);
}

TEST_P(RealFftSizes, HartleyMatchesDirectSumsAndTwiceGivesNTimesTheInput) {
  const int32_t n = GetParam();
  const RealFft fft(n);
  const Floats x = randomFloats(static_cast<size_t>(n), 4);
  Floats h = x;
  fft.hartleyTransform(h.data());
  expectNear(h, DirectSums(n).hartley(x), tolerance(n, transformNorm(n, l2Norm(x))), "H");

  fft.hartleyTransform(h.data());
  std::vector<double> scaled(x.size());
  for (size_t i = 0; i < x.size(); ++i) scaled[i] = n * static_cast<double>(x[i]);
  // The second transform adds its own error and carries the first one's, scaled by sqrt(n).
  expectNear(h, scaled, 2.0 * tolerance(n, n * l2Norm(x)), "H(H(x))");
}

TEST_P(RealFftSizes, InverseOfForwardGivesNTimesTheInput) {
  const int32_t n = GetParam();
  RealFft fft(n);
  const Floats x = randomFloats(static_cast<size_t>(n), 5);
  Spectrum s(n);
  Floats back(static_cast<size_t>(n));
  fft.forward(x.data(), s.re.data(), s.im.data());
  fft.inverse(s.re.data(), s.im.data(), back.data());
  std::vector<double> scaled(x.size());
  for (size_t i = 0; i < x.size(); ++i) scaled[i] = n * static_cast<double>(x[i]);
  expectNear(back, scaled, 2.0 * tolerance(n, n * l2Norm(x)), "back");
}

// Signals with a known closed-form spectrum.
TEST_P(RealFftSizes, KnownSpectra) {
  const int32_t n = GetParam();
  const size_t bins = static_cast<size_t>(n / 2 + 1);
  const double nd = n;
  RealFft fft(n);
  Spectrum s(n);

  Floats impulse(static_cast<size_t>(n), 0.0f);
  impulse[0] = 1.0f;
  fft.forward(impulse.data(), s.re.data(), s.im.data());
  const double impulseTol = tolerance(n, transformNorm(n, 1.0));
  expectNear(s.re, std::vector<double>(bins, 1.0), impulseTol, "impulse re");
  expectNear(s.im, std::vector<double>(bins, 0.0), impulseTol, "impulse im");

  const Floats ones(static_cast<size_t>(n), 1.0f);
  fft.forward(ones.data(), s.re.data(), s.im.data());
  std::vector<double> dc(bins, 0.0);
  dc[0] = nd;
  EXPECT_EQ(s.re[0], static_cast<float>(n));  // a sum of small integers is exact
  const double constantTol = tolerance(n, nd);
  expectNear(s.re, dc, constantTol, "constant re");
  expectNear(s.im, std::vector<double>(bins, 0.0), constantTol, "constant im");

  Floats sine(static_cast<size_t>(n));
  for (int32_t j = 0; j < n; ++j) {
    sine[static_cast<size_t>(j)] = static_cast<float>(std::sin(2.0 * M_PI * j / n));
  }
  fft.forward(sine.data(), s.re.data(), s.im.data());
  std::vector<double> sineIm;
  for (size_t k = 0; k < bins; ++k) sineIm.push_back(k == 1 ? nd / 2.0 : 0.0);
  // The sine itself is rounded to single precision: its error adds up to n * FLT_EPSILON / 2.
  const double sineTol =
      tolerance(n, transformNorm(n, std::sqrt(nd / 2.0))) + nd * static_cast<double>(FLT_EPSILON);
  expectNear(s.re, std::vector<double>(bins, 0.0), sineTol, "sine re");
  expectNear(s.im, sineIm, sineTol, "sine im");
  EXPECT_GT(s.im[1], 0.0f);

  std::fill(s.re.begin(), s.re.end(), 0.0f);
  std::fill(s.im.begin(), s.im.end(), 0.0f);
  s.re[0] = 1.0f;
  Floats out(static_cast<size_t>(n));
  fft.inverse(s.re.data(), s.im.data(), out.data());
  expectNear(out, std::vector<double>(static_cast<size_t>(n), 1.0),
             tolerance(n, transformNorm(n, 1.0)), "DC out");
}

// Each object keeps its own work array and tables: interleaving two sizes
// changes no bit of either's results.
TEST(RealFft, ObjectsOfDifferentSizesDoNotDisturbEachOther) {
  const Floats a = randomFloats(2048, 6);
  const Floats b = randomFloats(4096, 7);
  RealFft small(2048);
  RealFft large(4096);

  auto roundTrip = [](RealFft& fft, const Floats& x) {
    Spectrum s(fft.size());
    Floats back(x.size());
    fft.forward(x.data(), s.re.data(), s.im.data());
    fft.inverse(s.re.data(), s.im.data(), back.data());
    Floats all = s.re;
    all.insert(all.end(), s.im.begin(), s.im.end());
    all.insert(all.end(), back.begin(), back.end());
    return all;
  };

  RealFft aloneSmall(2048);
  RealFft aloneLarge(4096);
  const Floats aloneA = roundTrip(aloneSmall, a);
  const Floats aloneB = roundTrip(aloneLarge, b);
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(roundTrip(small, a), aloneA);
    EXPECT_EQ(roundTrip(large, b), aloneB);
  }
}

}  // namespace
}  // namespace tonequiver
