// The vector paths give the same bits: the engine run on the same signals,
// settings and host block patterns with each path the CPU supports, forced in
// turn, must write exactly what the plain SSE2 path writes, stage by stage. A
// path this machine cannot run is reported as skipped.
#include "vector_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "block_driver.h"
#include "correction_engine.h"
#include "sung_vowel.h"
#include "test_signals.h"

namespace tonequiver {
namespace {

// Forces a path for one scope and puts the path that ran before back after it.
class ForcedPath {
 public:
  explicit ForcedPath(VectorPath path)
      : previous_(activeVectorPath()), forced_(forceVectorPath(path)) {}
  ~ForcedPath() { forceVectorPath(previous_); }
  ForcedPath(const ForcedPath&) = delete;
  ForcedPath& operator=(const ForcedPath&) = delete;
  bool forced() const { return forced_; }

 private:
  VectorPath previous_;
  bool forced_;
};

// kAutomated: hard tune with the changes of kChanges between blocks.
enum class Setting { kDefault, kHardTune, kFormantOff, kWarpMixShift, kAutomated };

// Each from its sample on: "Formant warp" moves, and the correction goes off
// and on again.
struct Change {
  size_t sample;
  float warp;
  int32_t formantCorrection;
};
constexpr Change kChanges[] = {
    {20480, 0.3f, 1}, {40960, 0.3f, 0}, {51200, -0.4f, 1}, {61440, 0.0f, 1}};

void apply(CorrectionEngine& engine, Setting setting) {
  if (setting == Setting::kDefault) return;
  for (int32_t& note : engine.paramNotes) note = 1;  // every note snaps
  engine.paramStrength = 1.0f;
  if (setting == Setting::kFormantOff) engine.paramFormantCorrection = 0;
  if (setting == Setting::kWarpMixShift) {
    engine.paramNotes[1] = -1;
    engine.paramNotes[6] = -1;
    engine.paramStrength = 0.8f;
    engine.paramSmooth = 0.35f;
    engine.paramShift = 3.0f;
    engine.paramFormantWarp = 0.6f;
    engine.paramMix = 0.7f;
  }
}

// A sung phrase: two vowels on different notes, with a pause of breath-quiet
// silence between them.
std::vector<double> sungPhrase(double rate) {
  testutil::SungVowel first;
  first.rate = rate;
  first.hz = 196.0;
  first.cents = 35.0;
  first.seconds = 1.2;
  first.formants = {{730.0, 90.0}, {1090.0, 110.0}, {2440.0, 160.0}};
  testutil::SungVowel second = first;
  second.hz = 330.0;
  second.cents = -40.0;
  second.formants = {{300.0, 70.0}, {870.0, 100.0}, {2240.0, 150.0}};
  std::vector<double> phrase = testutil::sungVowel(first);
  phrase.resize(phrase.size() + static_cast<size_t>(0.2 * rate), 0.0);
  const std::vector<double> tail = testutil::sungVowel(second);
  phrase.insert(phrase.end(), tail.begin(), tail.end());
  return phrase;
}

// The phrase interrupted by what a broken upstream chain sends: near-full-range
// floats, values beyond single precision, NaN, infinities and subnormals.
std::vector<double> withBursts(std::vector<double> signal) {
  const double specials[] = {1e38,
                             -3e38,
                             1e300,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             1e-40};
  size_t burst = 0;
  for (size_t start = 5000; start < signal.size(); start += 19000, ++burst) {
    for (size_t j = start; j < signal.size() && j < start + 1 + (burst * 37) % 700; ++j) {
      signal[j] = specials[(burst + j) % std::size(specials)] * (j % 2 == 0 ? 1.0 : -0.5);
    }
  }
  return signal;
}

struct Rendering {
  std::vector<StageFrame> stages;  // empty when the stages were not recorded
  std::vector<double> output;
};

// Host blocks cycling through sizes from 1 to 4096.
constexpr uint32_t kMixedBlocks[] = {1, 4096, 7, 512, 333, 2, 1999, 64, 4095, 17, 1024};

// The engine over `input` in host blocks of the sizes of `blocks`, in turn,
// recording every sample's stages when `record`.
Rendering render(const std::vector<double>& input, uint32_t rate, Setting setting,
                 const std::vector<uint32_t>& blocks = {std::begin(kMixedBlocks),
                                                        std::end(kMixedBlocks)},
                 bool record = true) {
  CorrectionEngine engine;
  setupEngine(engine, rate);
  apply(engine, setting);
  Rendering run;
  if (record) run.stages.resize(input.size());
  run.output.resize(input.size());
  std::vector<double> right(4096);
  size_t done = 0;
  size_t change = 0;
  for (size_t block = 0; done < input.size(); ++block) {
    size_t count = std::min<size_t>(blocks[block % blocks.size()], input.size() - done);
    if (setting == Setting::kAutomated) {
      for (; change < std::size(kChanges) && kChanges[change].sample == done; ++change) {
        engine.paramFormantWarp = kChanges[change].warp;
        engine.paramFormantCorrection = kChanges[change].formantCorrection;
      }
      if (change < std::size(kChanges)) count = std::min(count, kChanges[change].sample - done);
    }
    processBlock(engine, input.data() + done, run.output.data() + done, right.data(),
                 static_cast<uint32_t>(count), record ? run.stages.data() + done : nullptr);
    done += count;
  }
  releaseEngine(engine);
  return run;
}

template <typename T>
auto bitsOf(T value) {
  std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t> bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The first sample where two runs differ in any stage's bits, or -1.
int64_t firstDifference(const Rendering& a, const Rendering& b) {
  for (size_t i = 0; i < a.output.size(); ++i) {
    if (bitsOf(a.output[i]) != bitsOf(b.output[i])) return static_cast<int64_t>(i);
  }
  for (size_t i = 0; i < std::min(a.stages.size(), b.stages.size()); ++i) {
    const StageFrame& x = a.stages[i];
    const StageFrame& y = b.stages[i];
    if (bitsOf(x.whitened) != bitsOf(y.whitened) || bitsOf(x.shifted) != bitsOf(y.shifted) ||
        bitsOf(x.corrected) != bitsOf(y.corrected) || bitsOf(x.output) != bitsOf(y.output)) {
      return static_cast<int64_t>(i);
    }
  }
  return -1;
}

class VectorPathTest : public ::testing::TestWithParam<VectorPath> {};

TEST_P(VectorPathTest, GivesTheBitsOfThePlainPath) {
  const VectorPath path = GetParam();
  if (!vectorPathSupported(path)) {
    GTEST_SKIP() << vectorPathName(path) << " is not supported by this machine or build";
  }
  struct Case {
    const char* name;
    std::vector<double> input;
    uint32_t rate;
    Setting setting;
  };
  const std::vector<double> phrase = sungPhrase(44100.0);
  const std::vector<double> bursts = withBursts(phrase);
  const Case cases[] = {
      {"sung/default", phrase, 44100, Setting::kDefault},
      {"sung/hard_tune", phrase, 44100, Setting::kHardTune},
      {"sung/formant_off", phrase, 44100, Setting::kFormantOff},
      {"sung/warp_mix_shift", phrase, 44100, Setting::kWarpMixShift},
      {"bursts/default", bursts, 44100, Setting::kDefault},
      {"bursts/warp_mix_shift", bursts, 44100, Setting::kWarpMixShift},
      {"sung_96000/default", sungPhrase(96000.0), 96000, Setting::kDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rendering plain, wide;
    {
      const ForcedPath forced(VectorPath::kSse2);
      ASSERT_TRUE(forced.forced());
      plain = render(c.input, c.rate, c.setting);
    }
    {
      const ForcedPath forced(path);
      ASSERT_TRUE(forced.forced());
      ASSERT_EQ(activeVectorPath(), path);
      wide = render(c.input, c.rate, c.setting);
    }
    EXPECT_EQ(firstDifference(plain, wide), -1);
  }
}

// Host blocks of one, two and a few samples, odd sizes and a random mix give
// on every path the bits that blocks of 512 give: work carried from one host
// call to the next must leave nothing to the call boundaries.
class HostBlockTest : public ::testing::TestWithParam<VectorPath> {};

TEST_P(HostBlockTest, ShortOddAndMixedBlocksGiveTheBitsOfBlocksOf512) {
  const VectorPath path = GetParam();
  if (!vectorPathSupported(path)) {
    GTEST_SKIP() << vectorPathName(path) << " is not supported by this machine or build";
  }
  const ForcedPath forced(path);
  ASSERT_TRUE(forced.forced());
  std::vector<uint32_t> random(97);
  uint32_t seed = 12345;
  for (uint32_t& size : random) {
    seed = seed * 1664525u + 1013904223u;
    size = 1 + (seed >> 8) % ((seed >> 30) == 0 ? 600 : 5);
  }
  const std::vector<std::vector<uint32_t>> patterns = {{1}, {2}, {3}, {7}, {511}, random};
  const std::vector<double> bursts = withBursts(sungPhrase(44100.0));
  for (const Setting setting : {Setting::kDefault, Setting::kWarpMixShift, Setting::kAutomated}) {
    SCOPED_TRACE(static_cast<int>(setting));
    const Rendering whole = render(bursts, 44100, setting, {512});
    for (const std::vector<uint32_t>& pattern : patterns) {
      SCOPED_TRACE(pattern.size() == 1 ? std::to_string(pattern[0]) : "random");
      // Recorded, every stage of every sample; played, the output as a host
      // hears it, with the work the record does not allow carried across calls.
      EXPECT_EQ(firstDifference(whole, render(bursts, 44100, setting, pattern)), -1);
      EXPECT_EQ(firstDifference(whole, render(bursts, 44100, setting, pattern, false)), -1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, HostBlockTest,
                         ::testing::Values(VectorPath::kSse2, VectorPath::kAvx2,
                                           VectorPath::kAvx512),
                         [](const ::testing::TestParamInfo<VectorPath>& param) {
                           return std::string(vectorPathName(param.param));
                         });

INSTANTIATE_TEST_SUITE_P(WidePaths, VectorPathTest,
                         ::testing::Values(VectorPath::kAvx2, VectorPath::kAvx512),
                         [](const ::testing::TestParamInfo<VectorPath>& param) {
                           return std::string(vectorPathName(param.param));
                         });

TEST(VectorPathChoiceTest, NamesRoundTripAndOtherTextsAreRefused) {
  for (const VectorPath path : kVectorPaths) {
    VectorPath named = path == VectorPath::kSse2 ? VectorPath::kAvx512 : VectorPath::kSse2;
    EXPECT_TRUE(vectorPathNamed(vectorPathName(path), named));
    EXPECT_EQ(named, path);
  }
  for (const char* text : {"", "AVX2", "avx", "avx5122", "sse2 ", "x86-64-v3"}) {
    VectorPath named = VectorPath::kAvx2;
    EXPECT_FALSE(vectorPathNamed(text, named)) << text;
    EXPECT_EQ(named, VectorPath::kAvx2);
  }
}

// Without a request, or with one the machine cannot run, the widest supported
// path; a supported request is taken as it is.
TEST(VectorPathChoiceTest, ChoosesTheWidestSupportedPathUnlessASupportedOneIsNamed) {
  VectorPath widest = VectorPath::kSse2;
  for (const VectorPath path : kVectorPaths) {
    if (vectorPathSupported(path)) widest = path;
  }
  EXPECT_TRUE(vectorPathSupported(VectorPath::kSse2));
  EXPECT_EQ(chooseVectorPath(nullptr), widest);
  EXPECT_EQ(chooseVectorPath("no such path"), widest);
  for (const VectorPath path : kVectorPaths) {
    const VectorPath expected = vectorPathSupported(path) ? path : widest;
    EXPECT_EQ(chooseVectorPath(vectorPathName(path)), expected) << vectorPathName(path);
  }
}

TEST(VectorPathChoiceTest, AnUnsupportedPathCannotBeForced) {
  for (const VectorPath path : kVectorPaths) {
    const VectorPath before = activeVectorPath();
    const ForcedPath forced(path);
    EXPECT_EQ(forced.forced(), vectorPathSupported(path)) << vectorPathName(path);
    EXPECT_EQ(activeVectorPath(), forced.forced() ? path : before) << vectorPathName(path);
  }
}

}  // namespace
}  // namespace tonequiver
