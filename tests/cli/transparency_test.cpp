// Where the settings correct nothing, a recorded sung phrase comes out of the
// command exactly as it went in: the plug-in passes the voice with the delay
// it reports, and the command's latency compensation removes that delay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_fixture.h"

namespace cli_test {
namespace {

class TransparencyTest : public CommandTest {};

TEST_F(TransparencyTest, SettingsThatCorrectNothingGiveTheInputBack) {
  const Audio voice = readAudio(TEST_FIXTURES_DIR "/sung-phrase.wav");
  writeAudio(path("in.wav"), voice);
  // The command hard-tunes unless told otherwise: strength 0 is the plug-in's
  // own default.
  std::vector<std::string> inNotes = {"-s", "Correction strength=1"};
  for (const char* note : {"A", "Bb", "B", "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab"}) {
    inNotes.insert(inNotes.end(), {"-s", std::string(note) + "=in"});
  }
  const std::vector<std::vector<std::string>> settings = {
      {"-s", "Correction strength=0"},
      {"-s", "Correction strength=0", "-s", "Formant correction=off"},
      // A scale of "in" notes at full strength leaves every pitch where it is.
      inNotes,
  };
  for (const auto& extra : settings) {
    std::vector<std::string> arguments = {"process", path("in.wav"), path("out.wav"), "-q",
                                          "--float"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const RunResult run = runCommand(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const Audio out = readAudio(path("out.wav"));
    ASSERT_EQ(out.frames(), voice.frames());
    for (size_t i = 0; i < voice.samples.size(); ++i) {
      ASSERT_EQ(out.samples[i], voice.samples[i]) << extra.back() << " " << i;
    }
  }
}

// "Formant warp" changes the voice where its pitch stays: the voice is not
// passed through as it is.
TEST_F(TransparencyTest, FormantWarpMovesTheVoiceWhereThePitchStays) {
  const Audio voice = readAudio(TEST_FIXTURES_DIR "/sung-phrase.wav");
  writeAudio(path("in.wav"), voice);
  const RunResult run = runCommand(
      {"process", path("in.wav"), path("out.wav"), "-q", "--float", "-s", "Formant warp=-0.5"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Audio out = readAudio(path("out.wav"));
  ASSERT_EQ(out.frames(), voice.frames());
  double difference = 0.0;
  double energy = 0.0;
  for (size_t i = 0; i < voice.samples.size(); ++i) {
    const double dry = static_cast<double>(voice.samples[i]);
    const double d = static_cast<double>(out.samples[i]) - dry;
    difference += d * d;
    energy += dry * dry;
  }
  // The warped voice differs from the dry one by far more than a rounding.
  EXPECT_GT(difference, 0.01 * energy);
}

}  // namespace
}  // namespace cli_test
