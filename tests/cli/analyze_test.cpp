// tonequiver analyze and the pitch picture, and the demo.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>

#include "command_fixture.h"
#include "midi_bytes.h"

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
      const double confidence = std::stod(rows[i][4]);
      EXPECT_TRUE(confidence >= 0.0 && confidence <= 1.0) << confidence;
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

// A pitch between two natural notes is named as the key writes it: sharps in
// the sharp keys, flats in the flat keys, and the spelling that gives the
// scale's notes distinct letters (G# in A harmonic minor, not Ab).
TEST_F(AnalyzeTest, NoteNamesFollowTheKey) {
  struct Case {
    const char* key;
    const char* scale;
    double hz;
    const char* note;
  };
  writeAudio(path("fsharp.wav"), sine(44100, 1, 11025, 369.99, 0.5));
  writeAudio(path("gsharp.wav"), sine(44100, 1, 11025, 415.30, 0.5));
  for (const Case c :
       {Case{"D", "major", 369.99, "F#4"}, Case{"Db", "major", 369.99, "Gb4"},
        Case{"C#", "minor", 369.99, "F#4"}, Case{"F", "major", 369.99, "Gb4"},
        Case{"A", "harmonic-minor", 415.30, "G#4"}, Case{"C", "minor", 415.30, "Ab4"}}) {
    SCOPED_TRACE(std::string(c.key) + " " + c.scale);
    const std::string in = path(c.hz < 400.0 ? "fsharp.wav" : "gsharp.wav");
    const RunResult run = runCommand(
        {"analyze", in, "-q", "--csv", path("pitch.csv"), "--key", c.key, "--scale", c.scale});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<uint8_t> csv = readBytes(path("pitch.csv"));
    int named = 0;
    for (const auto& row : csvRows(std::string(csv.begin(), csv.end()))) {
      if (row.size() == 9 && row[5] == "1") named += row[2] == c.note ? 1 : -100;
    }
    EXPECT_GT(named, 10);
  }
}

// analyze follows a melody as process does: while a note sounds the target
// is that note; after the last one the voice is left as sung.
TEST_F(AnalyzeTest, MelodySetsTheTarget) {
  const uint8_t e4 = 64, g4 = 67;
  // 96 ticks a quarter note at the default 120 beats a minute: half a second.
  writeBytes(path("tune.mid"), midi_bytes::singleTrackFile(96, {{0, {0x90, e4, 80}},
                                                                {96, {0x80, e4, 0}},
                                                                {96, {0x90, g4, 80}},
                                                                {192, {0x80, g4, 0}}}));
  writeAudio(path("a4.wav"), sine(44100, 1, 61740, 440.0, 0.5));
  const RunResult run = runCommand(
      {"analyze", path("a4.wav"), "-q", "--csv", path("pitch.csv"), "--melody", path("tune.mid")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<uint8_t> csv = readBytes(path("pitch.csv"));
  std::map<std::string, int> targets;  // "E4 while E4" ...
  for (const auto& row : csvRows(std::string(csv.begin(), csv.end()))) {
    if (row.size() != 9 || row[5] != "1") continue;
    const double t = std::stod(row[0]);
    // A hop's detection looks back over a frame: skip the hops near a change.
    const char* sounding = t > 0.15 && t < 0.5   ? "E4"
                           : t > 0.65 && t < 1.0 ? "G4"
                           : t > 1.15            ? "A4"
                                                 : nullptr;
    if (sounding != nullptr) ++targets[row[7] + " while " + sounding];
  }
  EXPECT_GT(targets["E4 while E4"], 10);
  EXPECT_GT(targets["G4 while G4"], 10);
  EXPECT_GT(targets["A4 while A4"], 5);
  EXPECT_EQ(targets.size(), 3u) << "targets away from the melody";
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
