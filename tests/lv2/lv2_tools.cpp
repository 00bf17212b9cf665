/*
 * Looks for command-line tools on PATH, moves mono float WAV files to and from disk with
 * libsndfile, and gives each test a temporary folder with an LV2_PATH leading to the built bundle.
 * SetUp has to succeed before a test builds file names in that folder. File errors become
 * GoogleTest failures, and a WAV file that can't be opened reads as an empty vector.
 */
#include "lv2_tools.h"

#include <sndfile.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace lv2test {

bool haveTool(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // After the last colon find gives npos, which min turns into the string's end: "/usr/bin:/bin"
  // is searched from 0 and 9, then start becomes 14, past the size of 13, and the loop stops.
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/" + tool;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

void writeWav(const std::string& path, const std::vector<float>& samples, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  const auto frames = static_cast<sf_count_t>(samples.size());
  EXPECT_EQ(sf_writef_float(file, samples.data(), frames), frames);
  sf_close(file);
}

std::vector<float> readWav(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
    return {};
  }
  EXPECT_EQ(info.channels, 1);
  std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
  EXPECT_EQ(sf_readf_float(file, samples.data(), info.frames), info.frames);
  sf_close(file);
  return samples;
}

void Lv2ToolTest::SetUp() {
  char pattern[] = "/tmp/lv2_test_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  folder_ = pattern;
  std::filesystem::create_directory(folder_ + "/lv2");
  std::filesystem::create_directory_symlink(TONEQUIVER_LV2_BUNDLE, folder_ + "/lv2/Tonequiver.lv2");
  setenv("LV2_PATH", (folder_ + "/lv2:/usr/lib/lv2").c_str(), 1);
}

void Lv2ToolTest::TearDown() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing; the bundle survives, since
  // remove_all deletes a link and not its target.
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace lv2test
