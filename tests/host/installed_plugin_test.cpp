// Third-party plug-ins as peers: when Debian's dpf-plugins-vst is installed,
// its effects are opened and run the way a host runs them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "plugin_host.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int32_t kBlock = 512;
constexpr int kBlocks = 8;

// The parameter is a file name under /usr/lib/vst/, and each test loads its own instance of that
// plug-in.
class InstalledPluginTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const std::string path = std::string("/usr/lib/vst/") + GetParam();
    // A skip or a fatal failure in SetUp keeps GoogleTest from running the test body, so the tests
    // can use plugin_ without checking it for null.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed";
    std::string error;
    plugin_ = vsthost::Plugin::load(path, error);
    ASSERT_NE(plugin_, nullptr) << error;
    // Rate and block size are set between open and resume, so the effect knows both before it
    // starts processing.
    plugin_->open();
    plugin_->setSampleRate(kRate);
    plugin_->setBlockSize(kBlock);
    plugin_->resume();
  }

  // Runs kBlocks blocks of a 440 Hz sine at half scale on every input and
  // checks the output is finite everywhere and not silent throughout.
  template <typename Sample, typename Process>
  void expectSoundFromSine(Process process) {
    // The plug-in's own channel counts size the buffers, since it will index the pointer arrays by
    // them.
    const auto inputs = static_cast<size_t>(plugin_->numInputs());
    const auto outputs = static_cast<size_t>(plugin_->numOutputs());
    std::vector<std::vector<Sample>> in(inputs, std::vector<Sample>(kBlock));
    std::vector<std::vector<Sample>> out(outputs, std::vector<Sample>(kBlock));
    std::vector<Sample*> inPointers;
    std::vector<Sample*> outPointers;
    for (auto& channel : in) inPointers.push_back(channel.data());
    for (auto& channel : out) outPointers.push_back(channel.data());

    bool heard = false;
    for (int block = 0; block < kBlocks; ++block) {
      for (size_t i = 0; i < static_cast<size_t>(kBlock); ++i) {
        // The sample number runs on across blocks (block 2, i = 5 gives 1029), so the sine has no
        // jump at block borders.
        const double n = static_cast<double>(block * kBlock) + static_cast<double>(i);
        const auto sample =
            static_cast<Sample>(0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * n / kRate));
        for (auto& channel : in) channel[i] = sample;
      }
      ASSERT_TRUE(process(inPointers.data(), outPointers.data()));
      for (const auto& channel : out) {
        for (Sample s : channel) {
          ASSERT_TRUE(std::isfinite(s)) << "block " << block;
          // One nonzero sample on one output is enough, so a plug-in that starts with silent
          // blocks because of its latency still passes.
          heard = heard || s != Sample(0);
        }
      }
    }
    EXPECT_TRUE(heard);
  }

  std::unique_ptr<vsthost::Plugin> plugin_;
};

TEST_P(InstalledPluginTest, ListsItsParameters) {
  // Without this check a plug-in reporting no parameters would pass, as the loop would have
  // nothing to test.
  EXPECT_GT(plugin_->numParams(), 0);
  for (int32_t i = 0; i < plugin_->numParams(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(plugin_->paramName(i).empty());
    const float position = plugin_->parameter(i);
    // NaN fails this comparison, so the two bounds also reject a value that is not a number.
    EXPECT_GE(position, 0.0f);
    EXPECT_LE(position, 1.0f);
    EXPECT_FALSE(plugin_->paramDisplay(i).empty());
  }
  EXPECT_FALSE(plugin_->effectName().empty());
}

TEST_P(InstalledPluginTest, ProcessesASineInSinglePrecision) {
  // Single precision is required of these plug-ins, whereas the double precision test skips those
  // that lack it.
  ASSERT_TRUE(plugin_->canReplacing());
  expectSoundFromSine<float>(
      [this](float** in, float** out) { return plugin_->processReplacing(in, out, kBlock); });
}

TEST_P(InstalledPluginTest, ProcessesASineInDoublePrecision) {
  if (!plugin_->canDoubleReplacing()) GTEST_SKIP() << "no 64-bit processing";
  expectSoundFromSine<double>(
      [this](double** in, double** out) { return plugin_->processDouble(in, out, kBlock); });
}

std::string suiteName(const ::testing::TestParamInfo<const char*>& plugin) {
  const std::string file = plugin.param;
  // GoogleTest allows only letters, digits and underscores in these names, so the part from the
  // first hyphen on is dropped: "3BandEQ-vst.so" becomes "3BandEQ". File names added to the list
  // must differ before that hyphen, because duplicate test names are rejected.
  return file.substr(0, file.find('-'));
}

INSTANTIATE_TEST_SUITE_P(DpfPlugins, InstalledPluginTest,
                         ::testing::Values("MaPitchshift-vst.so", "3BandEQ-vst.so"), suiteName);

}  // namespace
