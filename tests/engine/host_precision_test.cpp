// A host that processes in single precision hands the engine its own float
// buffers: the output must be the double path's output for the same samples
// widened, rounded to single precision, bit for bit, on every vector path,
// for every block length and with formant correction on and off. A path this
// machine cannot run is reported as skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "block_driver.h"
#include "correction_engine.h"
#include "same_bits.h"
#include "test_signals.h"
#include "vector_path.h"

namespace tonequiver {
namespace {

constexpr uint32_t kRate = 44100;

// A breathy voice with what a broken upstream chain sends now and then:
// near-full-range floats, infinities, NaN and a subnormal, each a float.
std::vector<float> hostSignal() {
  std::vector<float> signal = test::breathyVoiceLike(40000);
  const float specials[] = {3e38f,
                            -3e38f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(),
                            1e-40f};
  for (size_t k = 0; k < std::size(specials); ++k) signal[9000 + 4100 * k] = specials[k];
  return signal;
}

struct Outputs {
  std::vector<float> left, right;
};

// The engine over `input` in blocks of `block` samples, fed in the host
// precision `Sample`; the outputs as a single-precision host receives them.
template <typename Sample>
Outputs render(const std::vector<float>& signal, uint32_t block, bool formantCorrection) {
  CorrectionEngine engine;
  setupEngine(engine, kRate);
  engine.paramFormantCorrection = formantCorrection ? 1 : 0;
  const std::vector<Sample> input(signal.begin(), signal.end());
  std::vector<Sample> left(input.size()), right(input.size());
  for (size_t done = 0; done < input.size(); done += block) {
    const auto count = static_cast<uint32_t>(std::min<size_t>(block, input.size() - done));
    processBlock(engine, input.data() + done, left.data() + done, right.data() + done, count);
  }
  releaseEngine(engine);
  return {std::vector<float>(left.begin(), left.end()),
          std::vector<float>(right.begin(), right.end())};
}

using ::test::sameBits;

class HostPrecisionTest : public ::testing::TestWithParam<VectorPath> {};

TEST_P(HostPrecisionTest, FloatBlocksGiveTheRoundedBitsOfDoubleBlocks) {
  const VectorPath path = GetParam();
  if (!vectorPathSupported(path)) {
    GTEST_SKIP() << vectorPathName(path) << " is not supported by this machine or build";
  }
  const VectorPath previous = activeVectorPath();
  ASSERT_TRUE(forceVectorPath(path));
  const std::vector<float> signal = hostSignal();
  // One sample, the lengths the formant pipeline fills and drains around,
  // odd lengths across hops, and one block longer than the circular buffers.
  for (const uint32_t block : {1u, 2u, 3u, 13u, 64u, 333u, 512u, 1999u, 4097u}) {
    for (const bool formantCorrection : {true, false}) {
      SCOPED_TRACE(testing::Message() << "block " << block << ", formant correction "
                                      << (formantCorrection ? "on" : "off"));
      const Outputs fromDoubles = render<double>(signal, block, formantCorrection);
      const Outputs fromFloats = render<float>(signal, block, formantCorrection);
      // Comparisons of silence would prove nothing.
      EXPECT_TRUE(std::any_of(fromDoubles.left.begin(), fromDoubles.left.end(),
                              [](float s) { return s != 0.0f; }));
      EXPECT_TRUE(sameBits(fromFloats.left, fromDoubles.left));
      EXPECT_TRUE(sameBits(fromFloats.right, fromDoubles.right));
    }
  }
  forceVectorPath(previous);
}

INSTANTIATE_TEST_SUITE_P(EveryPath, HostPrecisionTest, ::testing::ValuesIn(kVectorPaths),
                         [](const ::testing::TestParamInfo<VectorPath>& param) {
                           return std::string(vectorPathName(param.param));
                         });

}  // namespace
}  // namespace tonequiver
