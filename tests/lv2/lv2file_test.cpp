// A real third-party host runs the bundle: lv2file processes a sung phrase
// and its output, with the reported latency removed, equals the VST 2.4
// plug-in's on the same input and settings, for every shipped preset too.
#include <cstdio>
#include <filesystem>

#include "compare.h"
#include "fxp_preset.h"
#include "lv2_plugin.h"
#include "lv2_tools.h"
#include "plugin_uri.h"
#include "port_symbols.h"
#include "sung_phrase.h"
#include "tonequiver.h"
#include "vst_reference.h"

namespace lv2test {
namespace {

using namespace tonequiver;

// Loads an instance just to learn its latency. latencyPort() starts at -1, so a run of zero frames
// without buffers comes first to have the port written. The result must agree with the VST build,
// and a failed load gives 0 after recording the failure.
std::size_t lv2Latency(double rate) {
  std::string error;
  auto plugin = Lv2Plugin::load(rate, error);
  EXPECT_NE(plugin, nullptr) << error;
  if (plugin == nullptr) return 0;
  plugin->run(nullptr, nullptr, 0);
  EXPECT_EQ(plugin->latencyPort(), static_cast<float>(vstLatency(rate)));
  return static_cast<std::size_t>(plugin->latencyPort());
}

class Lv2fileTest : public Lv2ToolTest {
 protected:
  // A skip returns at once, so the base class creates no folder and leaves LV2_PATH alone.
  // GoogleTest then leaves out the test body but still calls TearDown, where removing the empty
  // path does nothing.
  void SetUp() override {
#if TONEQUIVER_SANITIZED
    GTEST_SKIP() << "lv2file cannot load a module built with sanitizers";
#endif
    if (!haveTool("lv2file")) GTEST_SKIP() << "lv2file is not installed";
    Lv2ToolTest::SetUp();
  }

  // lv2file's output for `input`, with `options` before the plug-in's URI.
  std::vector<float> runLv2file(const std::vector<float>& input, int rate,
                                const std::vector<std::string>& options) {
    writeWav(path("in.wav"), input, rate);
    std::vector<std::string> arguments = {
        "lv2file", "-i", path("in.wav"), "-o", path("out.wav"), "--ignore-clipping"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(lv2::kPluginUri);
    const ToolResult run = runTool(arguments);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return readWav(path("out.wav"));
  }
};

std::vector<std::string> portOptions(const std::vector<Setting>& settings) {
  std::vector<std::string> options;
  for (const Setting& setting : settings) {
    char value[32];
    // Nine significant digits bring a finite float back exactly. A setting of 1 for index 15
    // becomes "-p" and "correction_strength:1".
    std::snprintf(value, sizeof value, "%.9g", static_cast<double>(setting.value));
    options.push_back("-p");
    options.push_back(kSymbols[setting.index] + ":" + value);
  }
  return options;
}

// One comparison of the two builds at the same rate, settings and input. Empty settings leave both
// at their defaults.
struct Case {
  const char* name;
  int rate;
  std::vector<Setting> settings;
  bool badSamples;
};

TEST_F(Lv2fileTest, OutputEqualsTheVstPluginsSampleForSample) {
  // hardTuneCMajor sets none of these three parameters, so each odd value is the one its parameter
  // ends up with. Neither portOptions nor positionFor clamps, so both plug-ins receive them raw
  // and have to treat them alike.
  std::vector<Setting> outOfRange = hardTuneCMajor();
  outOfRange.push_back({kParamShift, 40.0f});
  outOfRange.push_back({kParamRefA, std::nanf("")});
  outOfRange.push_back({kParamFormantWarp, -7.0f});
  const Case cases[] = {
      {"default settings", 44100, {}, false},
      {"hard tune", 44100, hardTuneCMajor(), false},
      {"default settings at 48 kHz", 48000, {}, false},
      {"hard tune at 96 kHz", 96000, hardTuneCMajor(), false},
      {"hard tune, NaN and infinite input samples", 44100, hardTuneCMajor(), true},
      {"control values out of range and NaN", 44100, outOfRange, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> input = sungPhrase(c.rate);
    if (c.badSamples) input = withBadSamples(input);
    const std::vector<float> lv2 = runLv2file(input, c.rate, portOptions(c.settings));
    const std::vector<float> vst = renderVst(input, c.rate, c.settings);
    expectSameAfterLatency(lv2, vst, lv2Latency(c.rate));
  }
}

TEST_F(Lv2fileTest, ShippedPresetsSoundAsTheirProgramFiles) {
  const std::vector<float> input = sungPhrase(44100);
  std::size_t checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SHIPPED_PRESETS_DIR)) {
    if (entry.path().extension() != ".fxp") continue;
    const cli::FxpProgram program = cli::readFxpFile(entry.path());
    SCOPED_TRACE(program.name);
    // The LV2 side picks the preset by name from the bundle while the VST side gets the positions
    // straight from the program file, so a match ties the two together.
    const std::vector<float> lv2 = runLv2file(input, 44100, {"-P", program.name});
    const std::vector<float> vst = renderVstPositions(input, 44100, program.positions);
    expectSameAfterLatency(lv2, vst, lv2Latency(44100));
    ++checked;
  }
  // Without the count, a folder holding no presets would pass with nothing compared.
  EXPECT_EQ(checked, 4u);
}

}  // namespace
}  // namespace lv2test
