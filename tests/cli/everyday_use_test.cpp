// What a plain run does: it hard-tunes unless told otherwise and says so, and
// it corrects every channel of a file on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "command_fixture.h"

namespace cli_test {
namespace {

class EverydayUseTest : public CommandTest {};

double detuned(double hz, double cents) {
  return hz * std::pow(2.0, cents / 1200.0);
}

// The first line on standard error says which strength is in effect and
// where it came from; a preset or --set overrides the command's default.
TEST_F(EverydayUseTest, CommandHardTunesByDefaultAndSaysWhere) {
  writeAudio(path("in.wav"), voiceLike(44100, {{1.0, detuned(440.0, 40.0)}}));
  ASSERT_EQ(runCommand({"params", "-q", "-s", "Correction strength=0", "--save-preset",
                        path("as-sung.fxp")})
                .status,
            0);
  const std::string automation = "0,Correction strength,0\n";
  writeBytes(path("as-sung.csv"), std::vector<uint8_t>(automation.begin(), automation.end()));
  struct Case {
    std::vector<std::string> settings;
    const char* firstLine;
    double centsFromA4;  // where the output sits
  };
  const Case cases[] = {
      {{}, "Correction strength 1 (the command's default) to every note", 0.0},
      {{"--key", "D"}, "Correction strength 1 (the command's default) to D major", 0.0},
      {{"-s", "correction strength = 0"}, "Correction strength 0 (from --set)\n", 40.0},
      {{"--preset", path("as-sung.fxp")},
       "Correction strength 0 (from the preset as-sung.fxp)",
       40.0},
      {{"-a", path("as-sung.csv"), "--key", "A"},
       "Correction strength 1 (the command's default) to A major, then as as-sung.csv changes it",
       40.0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"process", path("in.wav"), path("out.wav")};
    arguments.insert(arguments.end(), c.settings.begin(), c.settings.end());
    SCOPED_TRACE(c.firstLine);
    const RunResult run = runCommand(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.rfind(c.firstLine, 0), 0u) << run.err;
    const double hz = measuredHz(readAudio(path("out.wav")), 0.6);
    EXPECT_NEAR(centsBetween(hz, 440.0), c.centsFromA4, 5.0) << hz << " Hz";
  }
}

// Left 40 cents sharp of A4, right 30 cents flat of E4: each channel through
// its own instance lands on its own note, and the report gives both.
TEST_F(EverydayUseTest, EveryChannelIsCorrectedOnItsOwn) {
  const Audio left = voiceLike(44100, {{1.0, detuned(440.0, 40.0)}});
  const Audio right = voiceLike(44100, {{1.0, detuned(329.63, -30.0)}});
  writeAudio(path("in.wav"), stereoOf(left, right));
  const RunResult run =
      runCommand({"process", path("in.wav"), path("out.wav"), "-q", "--json", path("r.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  const Audio out = readAudio(path("out.wav"));
  ASSERT_EQ(out.channels, 2);
  EXPECT_NEAR(centsBetween(measuredHz(channelOf(out, 0), 0.6), 440.0), 0.0, 5.0);
  EXPECT_NEAR(centsBetween(measuredHz(channelOf(out, 1), 0.6), 329.63), 0.0, 5.0);

  const std::vector<uint8_t> bytes = readBytes(path("r.json"));
  const nlohmann::json report = nlohmann::json::parse(bytes.begin(), bytes.end());
  const nlohmann::json& channels = report.at("channels");
  ASSERT_EQ(channels.size(), 2u);
  for (size_t c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(channels[c].at("channel"), c + 1);
    EXPECT_EQ(channels[c].at("input").at("within_10_cents"), 0.0);
    EXPECT_GT(channels[c].at("output").at("within_10_cents").get<double>(), 0.8);
    EXPECT_EQ(channels[c].at("notes").at(0).at("note"), c == 0 ? "A4" : "E4");
  }
}

}  // namespace
}  // namespace cli_test
