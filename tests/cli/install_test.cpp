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

// The installed presets are found by name, with or without ".fxp", from
// wherever the installed command lies; a path still names a file of its own,
// and a name never reaches outside the preset folder.
TEST_F(InstallTest, InstalledPresetsAreFoundByName) {
  const RunResult install = testutil::runProgram(
      {CMAKE_COMMAND, "--install", TONEQUIVER_BUILD_DIR, "--prefix", path("staged")});
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  std::filesystem::rename(path("staged"), path("moved"));
  const std::string presets = path("moved/share/tonequiver/presets");
  ASSERT_TRUE(std::filesystem::exists(presets + "/hard-tune-c-major.fxp"));
  // A link in the folder that leads out of it is no preset.
  std::filesystem::create_symlink(path("moved/bin/tonequiver"), presets + "/escape.fxp");
  std::filesystem::create_directory(path("elsewhere"));
  std::filesystem::copy_file(std::string(SHIPPED_PRESETS_DIR) + "/gentle-natural.fxp",
                             path("elsewhere/mine.fxp"));
  const std::string command = path("moved/bin/tonequiver");
  const struct {
    std::string preset;
    int status;
    const char* shows;  // in the listing, or in the error
  } cases[] = {
      {"hard-tune-c-major", 0, "Correction strength             1"},
      {"gentle-natural.fxp", 0, "Correction smoothness         0.6"},
      {path("elsewhere/mine.fxp"), 0, "Correction smoothness         0.6"},
      {"escape", 2, "the shipped presets are formant-shift-down, gentle-natural"},
      {"..", 1, ".."},
      {"mine", 2, "no preset file or shipped preset named 'mine'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preset);
    const RunResult run = testutil::runProgram(
        {command, "params", "--plugin", TONEQUIVER_PLUGIN_PATH, "--preset", c.preset});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE((run.out + run.err).find(c.shows), std::string::npos) << run.out << run.err;
  }
}

}  // namespace
}  // namespace cli_test
