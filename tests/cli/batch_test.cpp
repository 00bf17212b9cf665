// Several inputs into an output folder: each file as a run of its own would
// write it, side by side, and a broken file stops no other.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "command_fixture.h"

namespace cli_test {
namespace {

class BatchTest : public CommandTest {};

TEST_F(BatchTest, ThreeFilesOneBrokenWritesTheOthersAndFails) {
  writeAudio(path("a.wav"), voiceLike(44100, {{0.6, 450.0}}));
  writeBytes(path("b.wav"), {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'});
  writeAudio(path("c.wav"), voiceLike(48000, {{0.4, 200.0}}));
  const RunResult run = runCommand(
      {"process", "-o", path("out"), path("a.wav"), path("b.wav"), path("c.wav"), "-j", "2"});
  EXPECT_EQ(run.status, 1) << run.err;
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(path("out"))) {
    written.push_back(entry.path().filename().string());
  }
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"a.wav", "c.wav"}));
  for (const char* line : {"out/a.wav: 0.60 s", "out/c.wav: 0.40 s", "b.wav: Format not recognised",
                           "tonequiver: 1 of 3 files failed: "}) {
    EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
  }
  // The opening line once, for the whole batch.
  EXPECT_EQ(run.err.find("Correction strength 1 ("), run.err.rfind("Correction strength 1 ("))
      << run.err;

  // Each file is what a run of its own writes (the samples: a float file's
  // header holds the time it was written).
  for (const char* name : {"a.wav", "c.wav"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(runCommand({"process", path(name), path("single.wav"), "-q"}).status, 0);
    const Audio batch = readAudio(path("out/") + name);
    const Audio single = readAudio(path("single.wav"));
    EXPECT_EQ(batch.rate, single.rate);
    EXPECT_EQ(batch.samples, single.samples);
  }
}

}  // namespace
}  // namespace cli_test
