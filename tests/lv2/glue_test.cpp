// The LV2 glue in process: control values however odd are taken as the VST
// 2.4 plug-in takes the positions they correspond to, changes apply from the
// next block, the latency port reports the VST plug-in's latency, and a
// reactivated instance starts afresh.
#include <cmath>
#include <limits>

#include "compare.h"
#include "lv2_plugin.h"
#include "sung_phrase.h"
#include "tonequiver.h"
#include "vst_reference.h"

namespace lv2test {
namespace {

using namespace tonequiver;

constexpr uint32_t kLongBlock = 4410;  // longer than the glue's pieces
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::unique_ptr<Lv2Plugin> loadLv2(double rate) {
  std::string error;
  auto plugin = Lv2Plugin::load(rate, error);
  EXPECT_NE(plugin, nullptr) << error;
  return plugin;
}

void applySettings(Lv2Plugin& plugin, const std::vector<Setting>& settings) {
  for (const Setting& setting : settings) {
    plugin.setControl(static_cast<uint32_t>(setting.index), setting.value);
  }
}

std::size_t latencyOf(Lv2Plugin& plugin) {
  return static_cast<std::size_t>(plugin.latencyPort());
}

TEST(Lv2Glue, OddControlValuesActAsTheVstPluginsPositions) {
  struct Case {
    const char* name;
    Setting odd;
  };
  const Case cases[] = {
      {"shift above its range", {kParamShift, 40.0f}},
      {"shift at minus infinity", {kParamShift, -kInf}},
      {"shift NaN", {kParamShift, kNan}},
      {"Concert A ref at infinity", {kParamRefA, kInf}},
      {"mix below its range", {kParamMix, -3.0f}},
      {"a note far above snap", {kParamNoteA + 3, 7.0f}},
      {"a note between out and in", {kParamNoteA + 5, 0.5f}},
      {"rotate between steps", {kParamRotate, 1.6f}},
      {"a switch near off", {kParamFormantCorrection, 0.4f}},
      {"LFO shape NaN", {kParamLfoShape, kNan}},
  };
  const std::vector<float> input = sungPhrase(44100.0, 1.2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Setting> settings = hardTuneCMajor();
    settings.push_back({kParamLfoDepth, 0.5f});
    settings.push_back(c.odd);
    auto plugin = loadLv2(44100.0);
    ASSERT_NE(plugin, nullptr);
    applySettings(*plugin, settings);
    const std::vector<float> lv2 = plugin->process(input, kLongBlock);
    expectSameAfterLatency(lv2, renderVst(input, 44100.0, settings), latencyOf(*plugin));
  }
}

TEST(Lv2Glue, BadInputSamplesActAsInTheVstPlugin) {
  const std::vector<float> input = withBadSamples(sungPhrase(44100.0, 1.2));
  const std::vector<std::vector<Setting>> settingsTable = {{}, hardTuneCMajor()};
  for (const auto& settings : settingsTable) {
    auto plugin = loadLv2(44100.0);
    ASSERT_NE(plugin, nullptr);
    applySettings(*plugin, settings);
    const std::vector<float> lv2 = plugin->process(input, 512);
    expectSameAfterLatency(lv2, renderVst(input, 44100.0, settings), latencyOf(*plugin));
  }
}

// A port value written between two runs is read at the start of the next,
// as a VST 2.4 host's parameter change between two blocks.
TEST(Lv2Glue, AControlChangeTakesEffectFromTheNextBlock) {
  constexpr std::size_t kChangeAt = 40 * 512;
  const std::vector<float> input = sungPhrase(44100.0, 1.2);
  const Setting shifted = {kParamShift, 6.0f};  // a position of exactly 0.75
  auto plugin = loadLv2(44100.0);
  ASSERT_NE(plugin, nullptr);
  std::vector<float> lv2 =
      plugin->process(std::vector<float>(input.begin(), input.begin() + kChangeAt), 512);
  applySettings(*plugin, {shifted});
  const std::vector<float> after =
      plugin->process(std::vector<float>(input.begin() + kChangeAt, input.end()), 512);
  lv2.insert(lv2.end(), after.begin(), after.end());
  expectSameAfterLatency(lv2, renderVst(input, 44100.0, {}, {{kChangeAt, shifted}}),
                         latencyOf(*plugin));
  // Not the same as without the change: the comparison above saw it arrive.
  EXPECT_NE(lv2, renderVst(input, 44100.0, {}));
}

TEST(Lv2Glue, LatencyPortReportsTheVstPluginsLatency) {
  struct Case {
    double rate;
    float latency;
  };
  for (const Case c : {Case{44100.0, 2047.0f}, Case{48000.0, 2047.0f}, Case{88200.0, 4095.0f},
                       Case{96000.0, 4095.0f}, Case{176400.0, 8191.0f}, Case{192000.0, 8191.0f}}) {
    SCOPED_TRACE(c.rate);
    auto plugin = loadLv2(c.rate);
    ASSERT_NE(plugin, nullptr);
    plugin->run(nullptr, nullptr, 0);  // how hosts ask before any audio
    EXPECT_EQ(plugin->latencyPort(), c.latency);
    EXPECT_EQ(plugin->latencyPort(), static_cast<float>(vstLatency(c.rate)));
  }
}

TEST(Lv2Glue, AReactivatedInstanceSoundsAsANewOne) {
  const std::vector<float> input = sungPhrase(44100.0, 1.2);
  auto fresh = loadLv2(44100.0);
  auto reused = loadLv2(44100.0);
  ASSERT_NE(fresh, nullptr);
  ASSERT_NE(reused, nullptr);
  applySettings(*fresh, hardTuneCMajor());
  applySettings(*reused, hardTuneCMajor());
  const std::vector<float> expected = fresh->process(input, 512);
  // Another phrase heard first, then the host deactivates and activates.
  reused->process(sungPhrase(48000.0, 0.8), 512);
  reused->deactivate();
  reused->activate();
  EXPECT_EQ(reused->process(input, 512), expected);
}

TEST(Lv2Glue, InPlaceBuffersAndOneLongBlockMatchTheVstPlugin) {
  const std::vector<float> input = sungPhrase(44100.0, 1.2);
  auto plugin = loadLv2(44100.0);
  ASSERT_NE(plugin, nullptr);
  applySettings(*plugin, hardTuneCMajor());
  std::vector<float> samples = input;
  plugin->processInPlace(samples);
  expectSameAfterLatency(samples, renderVst(input, 44100.0, hardTuneCMajor()), latencyOf(*plugin));
}

TEST(Lv2Glue, ARateThatIsNoPositiveNumberGivesNoInstance) {
  for (double rate : {0.0, -44100.0, std::nan("")}) {
    std::string error;
    EXPECT_EQ(Lv2Plugin::load(rate, error), nullptr) << rate;
  }
}

}  // namespace
}  // namespace lv2test
