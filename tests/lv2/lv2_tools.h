// Running the LV2 tools of the distribution (lv2info, lv2ls, sord_validate,
// lv2file) on the built bundle, and the float WAV files lv2file reads and
// writes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace lv2test {

using ToolResult = testutil::RunResult;

// Runs `arguments`: the tool first, found on PATH; no shell involved.
inline ToolResult runTool(const std::vector<std::string>& arguments) {
  return testutil::runProgram(arguments);
}

// True when `tool` is on PATH.
bool haveTool(const std::string& tool);

void writeWav(const std::string& path, const std::vector<float>& samples, int rate);
std::vector<float> readWav(const std::string& path);

// A folder of its own for each test, and LV2_PATH pointing hosts at a folder
// that holds only the built bundle (through a link), then the distribution's
// LV2 folder for the LV2 format's own bundles.
class Lv2ToolTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string path(const std::string& name) const { return folder_ + "/" + name; }

 private:
  std::string folder_;
};

}  // namespace lv2test
