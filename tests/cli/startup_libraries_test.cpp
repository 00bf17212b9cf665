// The command loads the report's and the picture's libraries (aubio with
// ffmpeg's codecs, cairo) only when a report or a picture is asked for, from
// the measuring module beside it; without the module everything else works.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "command_fixture.h"

namespace cli_test {
namespace {

class StartupLibrariesTest : public CommandTest {};

// The shared objects the dynamic loader opened for the command, as its debug
// output names them on standard error.
std::string loadedObjects(const std::vector<std::string>& arguments) {
  setenv("LD_DEBUG", "files", 1);
  const RunResult run = runCommand(arguments);
  unsetenv("LD_DEBUG");
  EXPECT_EQ(run.status, 0) << run.err;
  return run.err;
}

// A plug-in built with its own editor draws with cairo, so the command
// loading the plug-in brings cairo in; aubio and the codecs stay the module's.
#if defined(TONEQUIVER_PLUGIN_HAS_EDITOR)
constexpr const char* kMeasuringLibraries[] = {"libaubio.so", "libavcodec.so"};
#else
constexpr const char* kMeasuringLibraries[] = {"libaubio.so", "libavcodec.so", "libcairo.so"};
#endif

bool loadsMeasuringLibraries(const std::string& objects) {
  for (const char* name : kMeasuringLibraries) {
    if (objects.find(name) != std::string::npos) return true;
  }
  return false;
}

TEST_F(StartupLibrariesTest, OnlyTheReportAndThePictureLoadAubioAndCairo) {
  writeAudio(path("in.wav"), sine(44100, 1, 8192, 220.0, 0.3));
  struct Case {
    std::vector<std::string> arguments;
    bool measures;
  };
  const Case cases[] = {{{"--help"}, false},
                        {{"params"}, false},
                        {{"process", path("in.wav"), path("out.wav"), "-q"}, false},
                        {{"analyze", path("in.wav"), "-q"}, false},
                        {{"process", path("in.wav"), path("out.wav"), "-q", "--report"}, true},
                        {{"analyze", path("in.wav"), "-q", "--plot", path("pitch.png")}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const std::string objects = loadedObjects(c.arguments);
    ASSERT_NE(objects.find("libsndfile.so"), std::string::npos) << "no loader output";
    EXPECT_EQ(loadsMeasuringLibraries(objects), c.measures);
  }
}

TEST_F(StartupLibrariesTest, WithoutItsModuleOnlyReportsAndPicturesFail) {
  namespace fs = std::filesystem;
  writeAudio(path("in.wav"), sine(44100, 1, 8192, 220.0, 0.3));
  struct Case {
    const char* folder;
    const char* moduleFrom;  // a file put where the module belongs, or none
    const char* error;
  };
  // The command and its plug-in alone, as a partial copy would leave them, and
  // with a library of another kind under the module's name.
  const Case cases[] = {
      {"bare", nullptr, "tonequiver: cannot find tonequiver-measure.so"},
      {"foreign", TONEQUIVER_PLUGIN_PATH, "is not this command's measuring module"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string folder = path(c.folder);
    fs::create_directory(folder);
    fs::copy_file(TONEQUIVER_COMMAND, folder + "/tonequiver");
    fs::copy_file(TONEQUIVER_PLUGIN_PATH, folder + "/Tonequiver.so");
    if (c.moduleFrom != nullptr) fs::copy_file(c.moduleFrom, folder + "/tonequiver-measure.so");
    const std::string command = folder + "/tonequiver";

    const RunResult plain =
        testutil::runProgram({command, "process", path("in.wav"), folder + "/out.wav", "-q"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_TRUE(fs::exists(folder + "/out.wav"));

    const RunResult report = testutil::runProgram(
        {command, "process", path("in.wav"), folder + "/reported.wav", "-q", "--report"});
    EXPECT_EQ(report.status, 1);
    EXPECT_NE(report.err.find(c.error), std::string::npos) << report.err;
    EXPECT_FALSE(fs::exists(folder + "/reported.wav"));
  }
}

}  // namespace
}  // namespace cli_test
