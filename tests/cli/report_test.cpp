// The intonation report and the pitch picture's measured curve: figures
// measured by the independent tracker on tones of known pitch.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numeric>
#include <random>

#include "command_fixture.h"
#include "test_seed.h"

namespace cli_test {
namespace {

// Each test runs the command on a synthetic signal, then checks the JSON report, the console text
// or the pixels of the plot.
class ReportTest : public CommandTest {};

double hzOf(int midi, double cents) {
  // MIDI note 69 is A4 at 440 Hz, and cents count as hundredths of a semitone. hzOf(60, 30) has
  // the exponent (60 - 69 + 0.3) / 12 = -0.725, which gives about 266.2 Hz, against 261.6 Hz for a
  // true C4.
  return 440.0 * std::pow(2.0, (midi - 69 + cents / 100.0) / 12.0);
}

nlohmann::json readJson(const std::string& path) {
  const std::vector<uint8_t> bytes = readBytes(path);
  // Text that is not valid JSON makes parse throw, which ends the calling test as a failure.
  return nlohmann::json::parse(bytes.begin(), bytes.end());
}

// Held notes of C major, each off by a known amount, with rests between.
struct DetunedNote {
  int midi;
  const char* name;
  double cents;
};
// Each offset is smaller than 50 cents, so the nearest semitone is still the named note. Each is
// also at least 20 cents, which the within_10_cents check relies on, and only D4 lies within 25.
constexpr DetunedNote kPhrase[] = {
    {60, "C4", 30.0}, {62, "D4", -20.0}, {64, "E4", 40.0}, {67, "G4", -35.0}};

Audio detunedPhrase() {
  // A stretch is a length in seconds and a frequency, with 0 Hz for a rest. After the 0.1 s
  // lead-in each note with its rest takes 0.65 s, so the phrase lasts 2.7 s.
  std::vector<ToneStretch> stretches = {{0.1, 0.0}};
  for (const DetunedNote& note : kPhrase) {
    stretches.push_back({0.5, hzOf(note.midi, note.cents)});
    stretches.push_back({0.15, 0.0});
  }
  return voiceLike(44100, stretches);
}

TEST_F(ReportTest, DetunedPhraseIsMeasuredAsDetunedAndHardTuneBringsItIn) {
  writeAudio(path("in.wav"), detunedPhrase());
  const RunResult run =
      runCommand({"process", path("in.wav"), path("out.wav"), "-q", "--key", "C", "-s",
                  "Correction strength=1", "--report", "--json", path("report.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("measured by aubio"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("C major"), std::string::npos) << run.out;

  const nlohmann::json report = readJson(path("report.json"));
  EXPECT_NE(report.at("tracker").get<std::string>().find("aubio"), std::string::npos);
  EXPECT_EQ(report.at("scale"), "C major");
  const nlohmann::json& before = report.at("input");
  const nlohmann::json& after = report.at("output");
  for (const char* field : {"voiced_frames", "voiced_seconds", "within_10_cents", "within_25_cents",
                            "median_cents", "percentile_90_cents"}) {
    EXPECT_TRUE(before.at(field).is_number()) << field;
    EXPECT_TRUE(after.at(field).is_number()) << field;
  }
  // Two seconds of notes; the fades and the window's edges cost a little.
  EXPECT_NEAR(before.at("voiced_seconds").get<double>(), 2.0, 0.15);
  // Every note is off by 20 cents or more.
  EXPECT_EQ(before.at("within_10_cents").get<double>(), 0.0);
  // Of four equally long notes only D4, at 20 cents, is within 25, so about 0.25 is expected and
  // 0.35 leaves room for the edges.
  EXPECT_LT(before.at("within_25_cents").get<double>(), 0.35);
  EXPECT_GT(after.at("within_10_cents").get<double>(), 0.8);

  const nlohmann::json& notes = report.at("notes");
  // This has to stop the test on a mismatch, because the loop uses the same index for the report's
  // notes and for kPhrase.
  ASSERT_EQ(notes.size(), std::size(kPhrase)) << notes.dump();
  for (size_t i = 0; i < notes.size(); ++i) {
    SCOPED_TRACE(kPhrase[i].name);
    EXPECT_EQ(notes[i].at("note"), kPhrase[i].name);
    // The onsets follow from the layout of the phrase: 0.1, 0.75, 1.40 and 2.05 s.
    EXPECT_NEAR(notes[i].at("start_s").get<double>(), 0.1 + 0.65 * static_cast<double>(i), 0.05);
    // The sign matters here: a flat note must be reported with negative cents.
    EXPECT_NEAR(notes[i].at("mean_cents_before").get<double>(), kPhrase[i].cents, 2.0);
    EXPECT_EQ(notes[i].at("note_after"), kPhrase[i].name);
    EXPECT_LT(std::fabs(notes[i].at("mean_cents_after").get<double>()), 10.0);
  }
}

// The text report summarises the held notes unless their table is asked for;
// the JSON always has them.
TEST_F(ReportTest, ReportListsTheHeldNotesOnRequest) {
  writeAudio(path("in.wav"), detunedPhrase());
  const RunResult summary =
      runCommand({"process", path("in.wav"), path("out.wav"), "-q", "--key", "C", "--report"});
  ASSERT_EQ(summary.status, 0) << summary.err;
  EXPECT_NE(summary.out.find("  4 held notes, 4 of them within 10 cents after; --report-notes"),
            std::string::npos)
      << summary.out;
  EXPECT_EQ(summary.out.find("E4 "), std::string::npos) << summary.out;
  const RunResult table = runCommand(
      {"process", path("in.wav"), path("out.wav"), "-q", "--key", "C", "--report-notes"});
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_NE(table.out.find("mean cents before -> after"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("  E4 "), std::string::npos) << table.out;
}

// Breath-like noise has no pitch: the report must say so rather than find
// notes in it.
TEST_F(ReportTest, NoiseHasNoVoicedFrames) {
  const ::test::TestSeed seed(14);
  std::mt19937 random(seed.value());
  std::normal_distribution<float> gauss(0.0f, 0.1f);
  Audio noise;
  for (int i = 0; i < 44100; ++i) noise.samples.push_back(gauss(random));
  writeAudio(path("noise.wav"), noise);
  const RunResult run =
      runCommand({"analyze", path("noise.wav"), "-q", "--report", "--json", path("report.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("no voiced frames"), std::string::npos) << run.out;
  const nlohmann::json report = readJson(path("report.json"));
  EXPECT_EQ(report.at("input").at("voiced_frames"), 0);
  // Nothing measured reads as null, never as a perfect 0 cents.
  for (const char* field :
       {"within_10_cents", "within_25_cents", "median_cents", "percentile_90_cents"}) {
    EXPECT_TRUE(report.at("input").at(field).is_null()) << field;
  }
  EXPECT_TRUE(report.at("notes").empty());
  EXPECT_FALSE(report.contains("output"));
}

// Per column, the pixels near one colour (the lines are antialiased) inside
// the plotting area (the legend lies above it).
std::vector<int> columnsOfColour(const std::string& png, uint32_t rgb) {
  cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
  EXPECT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  std::vector<int> columns(
      static_cast<size_t>(std::max(0, cairo_image_surface_get_width(image) - 95)));
  for (int y = 50; data != nullptr && y < cairo_image_surface_get_height(image) - 50; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    for (size_t column = 0; column < columns.size(); ++column) {
      const uint32_t pixel = row[70 + column];
      bool near = true;
      for (const int shift : {0, 8, 16}) {
        const int channel = static_cast<int>((pixel >> shift) & 0xff);
        near = near && std::abs(channel - static_cast<int>((rgb >> shift) & 0xff)) <= 24;
      }
      columns[column] += near ? 1 : 0;
    }
  }
  cairo_surface_destroy(image);
  return columns;
}

int pixelsOfColour(const std::string& png, uint32_t rgb) {
  const std::vector<int> columns = columnsOfColour(png, rgb);
  return std::accumulate(columns.begin(), columns.end(), 0);
}

// The measured output curve of process, the measured input curve of analyze.
TEST_F(ReportTest, PlotDrawsTheMeasuredPitchAsAThirdCurve) {
  constexpr uint32_t kOutputGreen = 0x1a9933;  // 0.10, 0.60, 0.20
  constexpr uint32_t kInputPurple = 0x9926a6;  // 0.60, 0.15, 0.65
  writeAudio(path("in.wav"), detunedPhrase());
  ASSERT_EQ(
      runCommand({"process", path("in.wav"), path("out.wav"), "-q", "--plot", path("process.png")})
          .status,
      0);
  ASSERT_EQ(runCommand({"analyze", path("in.wav"), "-q", "--plot", path("analyze.png")}).status, 0);
  expectPng(readBytes(path("process.png")), 1200, 600);
  expectPng(readBytes(path("analyze.png")), 1200, 600);
  EXPECT_GT(pixelsOfColour(path("process.png"), kOutputGreen), 200);
  EXPECT_EQ(pixelsOfColour(path("process.png"), kInputPurple), 0);
  EXPECT_GT(pixelsOfColour(path("analyze.png"), kInputPurple), 200);
  EXPECT_EQ(pixelsOfColour(path("analyze.png"), kOutputGreen), 0);

  // A stretch within the second note, on a picture of another size: the
  // note's curve crosses the whole width; past the end of the file is an
  // error.
  ASSERT_EQ(runCommand({"analyze", path("in.wav"), "-q", "--plot", path("part.png"), "--plot-range",
                        "0.85-1.2", "--plot-size", "2400x400"})
                .status,
            0);
  expectPng(readBytes(path("part.png")), 2400, 400);
  const std::vector<int> columns = columnsOfColour(path("part.png"), kInputPurple);
  EXPECT_GT(std::count_if(columns.begin(), columns.end(), [](int n) { return n > 0; }),
            0.97 * static_cast<double>(columns.size()));
  const RunResult late = runCommand(
      {"analyze", path("in.wav"), "-q", "--plot", path("late.png"), "--plot-range", "9-"});
  EXPECT_EQ(late.status, 1);
  EXPECT_NE(late.err.find("after the end of the file"), std::string::npos) << late.err;
}

}  // namespace
}  // namespace cli_test
