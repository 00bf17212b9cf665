// The command as a general VST 2.4 file processor, with plug-ins from the
// distribution when they are installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "command_fixture.h"

namespace cli_test {
namespace {

// Looks the plug-ins up in a directory fixed at build time, so that a test can skip itself on a
// machine without them.
class ThirdPartyTest : public CommandTest {
 protected:
  std::string plugin(const char* name) {
    const std::string file = std::string(THIRD_PARTY_VST_DIR) + "/" + name;
    // An empty string stands for a file that is missing or unreadable; the tests take it as the
    // cue to skip.
    return access(file.c_str(), R_OK) == 0 ? file : std::string();
  }
};

TEST_F(ThirdPartyTest, AnEffectFromTheDistributionProcessesAFile) {
  const std::string eq = plugin("3BandEQ-vst.so");
  if (eq.empty()) GTEST_SKIP() << "dpf-plugins-vst is not installed";
  writeAudio(path("in.wav"), sine(48000, 2, 20000, 1000.0, 0.5));
  // Master at its lowest position and the bands flat: a pure attenuation.
  const RunResult run = runCommand(
      {"process", path("in.wav"), path("out.wav"), "--float", "-p", eq, "-s", "master=0", "-q"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Audio in = readAudio(path("in.wav"));
  const Audio out = readAudio(path("out.wav"));
  ASSERT_EQ(out.frames(), in.frames());
  EXPECT_EQ(out.channels, 2);
  float inPeak = 0.0f;
  float outPeak = 0.0f;
  for (const float s : in.samples) inPeak = std::max(inPeak, std::fabs(s));
  for (const float s : out.samples) outPeak = std::max(outPeak, std::fabs(s));
  // Silence would also pass the attenuation check below, so the output must first be shown to
  // carry a signal.
  EXPECT_GT(outPeak, 0.0f);
  // The peaks are taken over both channels together, and the output's must be less than half of
  // the input's.
  EXPECT_LT(outPeak, inPeak * 0.5f);

  const RunResult listing = runCommand({"params", "-p", eq});
  EXPECT_EQ(listing.status, 0);
  EXPECT_NE(listing.out.find("Low-Mid Freq"), std::string::npos) << listing.out;
  // For this plug-in a parameter value is a position from 0 to 1, so 2 is refused as a usage error
  // with status 2.
  const RunResult outOfRange = runCommand({"params", "-p", eq, "-s", "Low=2"});
  EXPECT_EQ(outOfRange.status, 2);
  EXPECT_NE(outOfRange.err.find("position from 0 to 1"), std::string::npos);
  // Tonequiver's own options need Tonequiver.
  EXPECT_EQ(runCommand({"params", "-p", eq, "--key", "C"}).status, 2);
  EXPECT_EQ(runCommand({"process", path("in.wav"), path("plotted.wav"), "-p", eq, "--plot",
                        path("pitch.png")})
                .status,
            2);
  // The refused runs must leave nothing behind: neither plotted.wav nor pitch.png may appear.
  EXPECT_EQ(folderContents(), (std::vector<std::string>{"in.wav", "out.wav"}));
}

TEST_F(ThirdPartyTest, AnInstrumentIsRefused) {
  const std::string synth = plugin("Kars-vst.so");
  if (synth.empty()) GTEST_SKIP() << "dpf-plugins-vst is not installed";
  writeAudio(path("in.wav"), sine(44100, 1, 1000, 440.0, 0.3));
  const RunResult run = runCommand({"process", path("in.wav"), path("out.wav"), "-p", synth});
  // Loading an unsuitable plug-in is a failure of the run, status 1, unlike the bad options above,
  // which give 2.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("not an effect with audio inputs"), std::string::npos) << run.err;
  // The refusal must come without an output file being left in the folder.
  EXPECT_EQ(folderContents(), std::vector<std::string>{"in.wav"});
}

}  // namespace
}  // namespace cli_test
