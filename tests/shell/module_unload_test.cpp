// Hosts that rescan or reload their plug-ins load and unload the module many
// times in one process. Nothing a load allocates may stay behind after the
// unload, and unloading must not disturb another copy of the module still in
// use, nor the host's own C++ runtime.
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "heap_in_use.h"
#include "loaded_plugin.h"

namespace shelltest {
namespace {

constexpr int kLoads = 2000;
constexpr std::ptrdiff_t kMaxGrowth = 1 << 20;

std::vector<float> processVoice(vsthost::Plugin& plugin) {
  std::vector<float> in = voice(4096), out0(in.size()), out1(in.size());
  float* inputs[2] = {in.data(), in.data()};
  float* outputs[2] = {out0.data(), out1.data()};
  plugin.processReplacing(inputs, outputs, static_cast<int32_t>(in.size()));
  return out1;
}

std::unique_ptr<vsthost::Plugin> openedInstance(const std::string& path) {
  std::string error;
  auto plugin = vsthost::Plugin::load(path, error);
  EXPECT_NE(plugin, nullptr) << error;
  if (plugin == nullptr) return nullptr;
  plugin->open();
  plugin->setBlockSize(4096);
  plugin->resume();
  return plugin;
}

TEST(ModuleUnload, RepeatedLoadsLeaveTheHeapAsItWas) {
  if (TONEQUIVER_SANITIZED) {
    GTEST_SKIP() << "sanitizer builds take the C++ runtime from the host, and their "
                    "allocator keeps its own count; their leak checker covers this";
  }
  // Another copy of the module, in use throughout: its own mapping and its
  // own runtime, which the unloads must leave alone.
  const std::filesystem::path copy = std::filesystem::temp_directory_path() /
                                     ("tonequiver-unload-" + std::to_string(::getpid()) + ".so");
  std::filesystem::copy_file(TONEQUIVER_PLUGIN_PATH, copy,
                             std::filesystem::copy_options::overwrite_existing);
  auto inUse = openedInstance(copy.string());
  ASSERT_NE(inUse, nullptr);
  const std::vector<float> firstBlock = processVoice(*inUse);

  // A scan: load, create an instance, read its name, close it, unload.
  const std::ptrdiff_t growth = testutil::heapGrowthOver(kLoads, [] {
    std::string error;
    auto plugin = vsthost::Plugin::load(TONEQUIVER_PLUGIN_PATH, error);
    ASSERT_NE(plugin, nullptr) << error;
    EXPECT_EQ(plugin->effectName(), "Tonequiver");
  });
  EXPECT_LT(growth, kMaxGrowth) << "after " << kLoads << " loads";

  // The host's runtime still throws and catches, and the copy in use runs on
  // exactly as a fresh instance runs.
  EXPECT_THROW(throw std::runtime_error("host"), std::runtime_error);
  const std::vector<float> secondBlock = processVoice(*inUse);
  auto fresh = openedInstance(TONEQUIVER_PLUGIN_PATH);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(processVoice(*fresh), firstBlock);
  EXPECT_EQ(processVoice(*fresh), secondBlock);
  inUse.reset();
  std::filesystem::remove(copy);
}

}  // namespace
}  // namespace shelltest
