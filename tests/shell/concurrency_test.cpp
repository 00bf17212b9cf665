// Host threads meeting one instance: blocks on one thread while another sets
// and reads parameters. Under the thread sanitizer this must report no race.
// In every build the instance must neither crash nor deadlock, every block
// must come out finite, and each parameter must keep the position it read
// back right after its last change: processing never changes a parameter.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <thread>

#include "loaded_plugin.h"

namespace shelltest {
namespace {

TEST(Concurrency, ParameterChangesDuringProcessing) {
  auto plugin = loadTonequiver();
  ASSERT_NE(plugin, nullptr);
  plugin->open();
  plugin->setBlockSize(128);
  plugin->resume();

  std::atomic<bool> processing{true};
  std::atomic<int> nonFiniteBlocks{0};
  std::thread audio([&] {
    std::vector<float> in = voice(128), out0(128), out1(128);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    for (int block = 0; block < 150; ++block) {
      plugin->processReplacing(inputs, outputs, 128);
      const auto finite = [](float s) { return std::isfinite(s); };
      if (!std::all_of(out0.begin(), out0.end(), finite) ||
          !std::all_of(out1.begin(), out1.end(), finite)) {
        ++nonFiniteBlocks;
      }
    }
    processing = false;
  });

  std::array<float, 27> readBack{};
  int changes = 0;
  while (processing || changes < 100) {
    const int32_t index = changes % 27;
    plugin->setParameter(index, static_cast<float>(changes % 11) / 10.0f);
    readBack[static_cast<size_t>(index)] = plugin->parameter(index);
    (void)plugin->paramDisplay(index);
    ++changes;
    if (changes % 50 == 0) std::this_thread::yield();
  }
  audio.join();
  EXPECT_EQ(nonFiniteBlocks, 0);
  for (int32_t i = 0; i < 27; ++i) EXPECT_EQ(plugin->parameter(i), readBack[i]) << i;
}

TEST(Concurrency, InstancesCreatedFromSeveralThreads) {
  std::vector<std::thread> loaders;
  std::atomic<int> loaded{0};
  for (int t = 0; t < 4; ++t) {
    loaders.emplace_back([&] {
      auto plugin = loadTonequiver();
      if (plugin != nullptr && plugin->effectName() == "Tonequiver") ++loaded;
    });
  }
  for (std::thread& t : loaders) t.join();
  EXPECT_EQ(loaded, 4);
}

}  // namespace
}  // namespace shelltest
