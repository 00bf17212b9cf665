// tonequiver analyze and the pitch picture, and the demo.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "command_fixture.h"

namespace cli_test {
namespace {

class AnalyzeTest : public CommandTest {};

std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) fields.push_back(cell);
    if (!line.empty() && line.back() == ',') fields.emplace_back();
    rows.push_back(fields);
  }
  return rows;
}

TEST_F(AnalyzeTest, SteadySineIsReportedAsItsNoteAtEveryHop) {
  struct Case {
    double hz;
    const char* note;
    const char* target;  // with C major hard tune
  };
  for (const Case c :
       {Case{261.63, "C4", "C4"}, Case{349.0, "F4", "F4"}, Case{376.0, "Gb4", "G4"}}) {
    SCOPED_TRACE(c.note);
    writeAudio(path("sine.wav"), sine(44100, 1, 22050, c.hz, 0.5));
    const RunResult run =
        runCommand({"analyze", path("sine.wav"), "--csv", path("pitch.csv"), "--plot",
                    path("pitch.png"), "--key", "C", "-s", "Correction strength=1"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<uint8_t> csv = readBytes(path("pitch.csv"));
    const auto rows = csvRows(std::string(csv.begin(), csv.end()));
    ASSERT_EQ(rows.size(), 1u + 22050 / 512);
    EXPECT_EQ(rows[0][0], "time_s");
    int voiced = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
      ASSERT_EQ(rows[i].size(), 9u);
      EXPECT_NEAR(std::stod(rows[i][0]), static_cast<double>(i * 512) / 44100.0, 1e-6);
      if (rows[i][5] != "1") continue;
      ++voiced;
      EXPECT_EQ(rows[i][2], c.note) << "hop " << i;
      EXPECT_EQ(rows[i][7], c.target) << "hop " << i;
      EXPECT_EQ(rows[i][8], "0") << "hop " << i;
    }
    EXPECT_GE(voiced, 35);
    // The table on standard output has a row per hop as well.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), static_cast<long>(rows.size()));
    expectPng(readBytes(path("pitch.png")), 1200, 600);
  }
}

// The stage recording runs the driver's steps itself; its output channel must
// be the plug-in's output, sample for sample, or the stages shown are not the
// plug-in's. The plug-in is set up at 44.1 kHz when it is made and again at
// the file's rate, the recording once: at every rate the second setup must
// leave the engine as a fresh one.
TEST_F(AnalyzeTest, RecordedStagesEndInThePlugInsOutput) {
  const std::vector<std::vector<std::string>> settings = {
      {},
      {"--key", "C", "-s", "Correction strength=1", "-s", "Formant correction=off"},
      {"--key", "C", "-s", "Correction strength=1"}};
  for (const int rate : {44100, 48000, 96000})
    for (const auto& setting : settings) {
      SCOPED_TRACE(std::to_string(rate) + " Hz, setting " + std::to_string(setting.size()));
      Audio voice = sine(rate, 1, 9000, 233.0, 0.3);
      const Audio overtone = sine(rate, 1, 9000, 699.0, 0.1);
      for (size_t i = 0; i < voice.samples.size(); ++i) voice.samples[i] += overtone.samples[i];
      writeAudio(path("in.wav"), voice);
      std::vector<std::string> analyze = {"analyze", path("in.wav"), "-q", "--stages",
                                          path("stages.wav")};
      std::vector<std::string> process = {
          "process", path("in.wav"), path("out.wav"), "--float", "--no-latency-compensation", "-q"};
      analyze.insert(analyze.end(), setting.begin(), setting.end());
      process.insert(process.end(), setting.begin(), setting.end());
      ASSERT_EQ(runCommand(analyze).status, 0);
      ASSERT_EQ(runCommand(process).status, 0);
      const Audio stages = readAudio(path("stages.wav"));
      const Audio out = readAudio(path("out.wav"));
      ASSERT_EQ(stages.channels, 5);
      ASSERT_EQ(stages.frames(), out.frames());
      for (size_t i = 0; i < out.samples.size(); ++i) {
        ASSERT_EQ(stages.samples[i * 5], voice.samples[i]) << "input at " << i;
        ASSERT_EQ(std::memcmp(&stages.samples[i * 5 + 4], &out.samples[i], sizeof(float)), 0)
            << "output at " << i;
      }
    }
}

// The hop rows come from a copy of the product that skips formant correction
// unless the stages are recorded: the detection and the target never read
// it, so the rows must be those of the copy that runs every setting.
TEST_F(AnalyzeTest, HopRowsAreTheSameWithoutTheFormantWork) {
  const std::string toggles = "0.25,Formant correction,off\n0.5,Formant correction,on\n";
  writeBytes(path("toggles.csv"), std::vector<uint8_t>(toggles.begin(), toggles.end()));
  const std::vector<std::vector<std::string>> settings = {
      {},
      {"--key", "C", "-s", "Correction strength=1"},
      {"--key", "D", "-s", "Correction strength=1", "-s", "Formant warp=0.6", "--automate",
       path("toggles.csv")}};
  writeAudio(path("in.wav"), voiceLike(44100, {{0.3, 220.0}, {0.1, 0.0}, {0.4, 290.0}}));
  for (const auto& setting : settings) {
    SCOPED_TRACE(testing::PrintToString(setting));
    std::vector<std::string> hops = {"analyze", path("in.wav"), "-q", "--csv", path("hops.csv")};
    hops.insert(hops.end(), setting.begin(), setting.end());
    std::vector<std::string> full = hops;
    full[4] = path("full.csv");
    full.insert(full.end(), {"--stages", path("stages.wav")});
    ASSERT_EQ(runCommand(hops).status, 0);
    ASSERT_EQ(runCommand(full).status, 0);
    const std::vector<uint8_t> rows = readBytes(path("hops.csv"));
    EXPECT_GT(rows.size(), 1000u);
    EXPECT_EQ(rows, readBytes(path("full.csv")));
  }
}

TEST_F(AnalyzeTest, DemoWritesItsInputCorrectedOutputAndPicture) {
  const RunResult run = runCommand({"demo", path("demo")});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* name : {"demo-input.wav", "demo-corrected.wav", "demo-pitch.png"}) {
    EXPECT_NE(run.out.find(path("demo/") + name), std::string::npos) << run.out;
  }
  const Audio input = readAudio(path("demo/demo-input.wav"));
  const Audio corrected = readAudio(path("demo/demo-corrected.wav"));
  EXPECT_EQ(input.rate, 44100);
  EXPECT_GT(input.frames(), 44100 * 3);
  EXPECT_EQ(corrected.frames(), input.frames());
  expectPng(readBytes(path("demo/demo-pitch.png")), 1200, 600);
}

}  // namespace
}  // namespace cli_test
