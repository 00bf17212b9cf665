// tonequiver process: alignment, lengths, rates and channel counts,
// automation timing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "command_fixture.h"

namespace cli_test {
namespace {

class ProcessTest : public CommandTest {};

int64_t firstNonZero(const Audio& audio) {
  for (size_t i = 0; i < audio.samples.size(); ++i) {
    if (audio.samples[i] != 0.0f) return static_cast<int64_t>(i) / audio.channels;
  }
  return -1;
}

// With Mix at 0 the plug-in passes its input through its dry delay line,
// which is as long as the latency it reports (bufSize - 1): compensated, the
// output is the input, sample for sample.
TEST_F(ProcessTest, LatencyCompensationShiftsTheDryPathByTheReportedDelay) {
  struct Case {
    int rate;
    int64_t reportedLatency;
  };
  for (const Case c : {Case{44100, 2047}, Case{96000, 4095}, Case{192000, 8191}}) {
    SCOPED_TRACE(c.rate);
    const int64_t frames = 20000;
    const int64_t where = 6000;
    writeAudio(path("in.wav"), impulse(c.rate, frames, where));
    for (const bool compensate : {true, false}) {
      std::vector<std::string> arguments = {"process", path("in.wav"), path("out.wav"),
                                            "--float", "--set",        "Mix=0"};
      if (!compensate) arguments.push_back("--no-latency-compensation");
      const RunResult run = runCommand(arguments);
      ASSERT_EQ(run.status, 0) << run.err;
      const Audio out = readAudio(path("out.wav"));
      EXPECT_EQ(out.rate, c.rate);
      ASSERT_EQ(out.frames(), frames);
      const int64_t dryDelay = c.reportedLatency;
      EXPECT_EQ(firstNonZero(out),
                compensate ? where + dryDelay - c.reportedLatency : where + dryDelay);
      const int64_t peak = firstNonZero(out);
      ASSERT_GE(peak, 0);
      EXPECT_EQ(out.samples[static_cast<size_t>(peak)], 0.5f);
    }
  }
}

// At the default settings the compensated response to an impulse is the
// uncompensated one moved earlier by exactly the reported latency, with the
// tail flushed out.
TEST_F(ProcessTest, LatencyCompensationAtDefaultSettingsDropsExactlyTheReportedDelay) {
  const int64_t frames = 8000;
  writeAudio(path("in.wav"), impulse(44100, frames, 3000));
  ASSERT_EQ(runCommand({"process", path("in.wav"), path("aligned.wav"), "--float"}).status, 0);
  ASSERT_EQ(runCommand({"process", path("in.wav"), path("raw.wav"), "--float",
                        "--no-latency-compensation"})
                .status,
            0);
  const Audio aligned = readAudio(path("aligned.wav"));
  const Audio raw = readAudio(path("raw.wav"));
  ASSERT_EQ(aligned.frames(), frames);
  ASSERT_EQ(raw.frames(), frames);
  const size_t latency = 2047;
  EXPECT_EQ(std::memcmp(aligned.samples.data(), raw.samples.data() + latency,
                        (frames - latency) * sizeof(float)),
            0);
}

TEST_F(ProcessTest, FilesRoundTripWithTheirRateLengthAndChannels) {
  struct Case {
    int rate;
    int channels;
    int64_t frames;
    const char* output;
    int block;
  };
  for (const Case c :
       {Case{44100, 1, 30001, "out.wav", 512}, Case{96000, 2, 50003, "out.flac", 300},
        Case{48000, 2, 7000, "out.aiff", 4096}}) {
    SCOPED_TRACE(c.output);
    writeAudio(path("in.wav"), sine(c.rate, c.channels, c.frames, 330.0, 0.25));
    const RunResult run = runCommand({"process", path("in.wav"), path(c.output), "--block",
                                      std::to_string(c.block), "-s", "Formant correction=off"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Audio out = readAudio(path(c.output));
    EXPECT_EQ(out.rate, c.rate);
    EXPECT_EQ(out.channels, c.channels);
    EXPECT_EQ(out.frames(), c.frames);
  }
}

// The file is read and written in chunks much longer than the plug-in's
// blocks: with Mix at 0 and the latency compensated, a stereo file whose
// length and block size divide no chunk comes back sample for sample, each
// channel in its place.
TEST_F(ProcessTest, WithMixAtZeroAFileLongerThanTheReadChunksComesBackSampleForSample) {
  const int64_t frames = 40001;
  const Audio in =
      stereoOf(sine(44100, 1, frames, 330.0, 0.25), sine(44100, 1, frames, 517.0, 0.5));
  writeAudio(path("in.wav"), in);
  const RunResult run = runCommand(
      {"process", path("in.wav"), path("out.wav"), "--float", "--block", "1000", "--set", "Mix=0"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Audio out = readAudio(path("out.wav"));
  ASSERT_EQ(out.channels, 2);
  ASSERT_EQ(out.samples.size(), in.samples.size());
  for (size_t i = 0; i < in.samples.size(); ++i) ASSERT_EQ(out.samples[i], in.samples[i]) << i;
}

// Integer formats clip at full scale; libsndfile would wrap around otherwise.
// The warning names the option that keeps the level.
TEST_F(ProcessTest, IntegerOutputClipsAndWarns) {
  Audio loud = sine(44100, 1, 6000, 200.0, 1.8);
  writeAudio(path("in.wav"), loud);
  const RunResult run =
      runCommand({"process", path("in.wav"), path("out.wav"), "--bits", "24", "-s", "Mix=0"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("above full scale (clipped in the 24-bit file; --float keeps it)"),
            std::string::npos)
      << run.err;
  const Audio out = readAudio(path("out.wav"));
  float highest = 0.0f;
  float lowest = 0.0f;
  for (const float s : out.samples) {
    highest = std::max(highest, s);
    lowest = std::min(lowest, s);
  }
  EXPECT_GT(highest, 0.999f);
  EXPECT_LT(lowest, -0.999f);
  // A wrapped sample would show as a jump of nearly two full scales.
  for (size_t i = 1; i < out.samples.size(); ++i) {
    ASSERT_LT(std::fabs(out.samples[i] - out.samples[i - 1]), 1.5f) << "at " << i;
  }
}

// A change at time t takes effect at the start of the block holding t. With
// Mix 0 the output is the dry input (a constant here); switching Mix to 1
// changes the output from that block on (a pitch shift makes the corrected
// path differ from the dry voice).
TEST_F(ProcessTest, AutomationTakesEffectAtTheBlockBoundaryAtOrBeforeItsTime) {
  Audio constant;
  constant.samples.assign(12000, 0.25f);
  writeAudio(path("in.wav"), constant);
  struct Case {
    int block;
    double frame;  // when the change is due
    int64_t boundary;
  };
  for (const Case c :
       {Case{512, 5000.5, 4608}, Case{1000, 5000.5, 5000}, Case{1000, 4999.5, 4000}}) {
    SCOPED_TRACE(c.block);
    char line[128];
    std::snprintf(line, sizeof line, "time,parameter,value\n0,mix,0\n%.9f, Mix ,1\n",
                  c.frame / 44100.0);
    writeBytes(path("auto.csv"), std::vector<uint8_t>(line, line + std::strlen(line)));
    const RunResult run = runCommand({"process", path("in.wav"), path("out.wav"), "--float",
                                      "--no-latency-compensation", "--block",
                                      std::to_string(c.block), "-s", "Formant correction=off", "-s",
                                      "Pitch shift=1", "--automate", path("auto.csv")});
    ASSERT_EQ(run.status, 0) << run.err;
    const Audio out = readAudio(path("out.wav"));
    for (int64_t i = 2047; i < c.boundary; ++i) {
      ASSERT_EQ(out.samples[static_cast<size_t>(i)], 0.25f) << "at " << i;
    }
    EXPECT_NE(out.samples[static_cast<size_t>(c.boundary)], 0.25f);
  }
}

}  // namespace
}  // namespace cli_test
