// The installed command finds the installed plug-in and its measuring module
// from its own folder, also after the installed tree was moved: nothing of the
// configured prefix is baked into it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "command_fixture.h"

namespace cli_test {
namespace {

class InstallTest : public CommandTest {};

TEST_F(InstallTest, InstalledCommandFindsItsPluginAndModuleWhereverTheTreeLies) {
  const RunResult install = testutil::runProgram(
      {CMAKE_COMMAND, "--install", TONEQUIVER_BUILD_DIR, "--prefix", path("staged")});
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  // Moved, as a package build moves a staged tree to its final place.
  std::filesystem::rename(path("staged"), path("moved"));
  std::filesystem::create_directory(path("home"));

  const char* home = std::getenv("HOME");
  const std::string savedHome = home != nullptr ? home : "";
  setenv("HOME", path("home").c_str(), 1);
  const RunResult listed = testutil::runProgram({path("moved/bin/tonequiver"), "params"});
  if (home != nullptr) {
    setenv("HOME", savedHome.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("Formant warp"), std::string::npos) << listed.out;

  // The report's tracker comes from the installed measuring module.
  writeAudio(path("in.wav"), sine(44100, 1, 8192, 220.0, 0.3));
  const RunResult reported = testutil::runProgram(
      {path("moved/bin/tonequiver"), "analyze", path("in.wav"), "-q", "--report"});
  EXPECT_EQ(reported.status, 0) << reported.err;
  EXPECT_NE(reported.out.find("aubio"), std::string::npos) << reported.out;
}

}  // namespace
}  // namespace cli_test
