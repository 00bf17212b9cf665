// The transform gives the same bits on every vector path: forward, inverse and
// the Hartley transform of one input, for every size from 4 to 2^17, with
// each path the CPU supports forced in turn against the plain SSE2 path. A
// path this machine cannot run is reported as skipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "real_fft.h"
#include "same_bits.h"
#include "test_seed.h"
#include "vector_path.h"

namespace tonequiver {
namespace {

struct Transforms {
  std::vector<float> re, im, inverse, hartley;
};

// All three transforms of `input` on `path`.
Transforms transformsOn(VectorPath path, const std::vector<float>& input) {
  const VectorPath previous = activeVectorPath();
  EXPECT_TRUE(forceVectorPath(path));
  const auto n = static_cast<int32_t>(input.size());
  RealFft fft(n);
  Transforms t;
  t.re.resize(static_cast<size_t>(fft.binCount()));
  t.im.resize(t.re.size());
  t.inverse.resize(input.size());
  fft.forward(input.data(), t.re.data(), t.im.data());
  fft.inverse(t.re.data(), t.im.data(), t.inverse.data());
  t.hartley = input;
  fft.hartleyTransform(t.hartley.data());
  forceVectorPath(previous);
  return t;
}

using ::test::sameBits;

class VectorPathFftTest : public ::testing::TestWithParam<VectorPath> {};

TEST_P(VectorPathFftTest, EverySizeGivesThePlainPathsBits) {
  const VectorPath path = GetParam();
  if (!vectorPathSupported(path)) {
    GTEST_SKIP() << vectorPathName(path) << " is not supported by this machine or build";
  }
  const ::test::TestSeed seed(17);
  std::mt19937 gen(seed.value());
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  for (int32_t n = 4; n <= (1 << 17); n *= 2) {
    SCOPED_TRACE("n = " + std::to_string(n));
    std::vector<float> input(static_cast<size_t>(n));
    for (float& x : input) x = dist(gen);
    const Transforms plain = transformsOn(VectorPath::kSse2, input);
    const Transforms wide = transformsOn(path, input);
    EXPECT_TRUE(sameBits(plain.re, wide.re));
    EXPECT_TRUE(sameBits(plain.im, wide.im));
    EXPECT_TRUE(sameBits(plain.inverse, wide.inverse));
    EXPECT_TRUE(sameBits(plain.hartley, wide.hartley));
  }
}

INSTANTIATE_TEST_SUITE_P(WidePaths, VectorPathFftTest,
                         ::testing::Values(VectorPath::kAvx2, VectorPath::kAvx512),
                         [](const ::testing::TestParamInfo<VectorPath>& param) {
                           return std::string(vectorPathName(param.param));
                         });

}  // namespace
}  // namespace tonequiver
