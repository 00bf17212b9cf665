// Host threads meeting one instance: blocks on one thread while another sets
// and reads parameters or sends notes; two threads saving the state; the latency read while
// the rate changes. Under the thread sanitizer this must report no race.
// In every build the instance must neither crash nor deadlock, every block
// must come out finite, and each parameter must keep the position it read
// back right after its last change: processing never changes a parameter.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "loaded_plugin.h"

namespace shelltest {
namespace {

// 150 blocks of 128 samples on a thread of its own, counting the blocks with a
// sample that is not finite; `processing` turns false after the last.
std::thread audioThread(vsthost::Plugin& plugin, std::atomic<bool>& processing,
                        std::atomic<int>& nonFiniteBlocks) {
  return std::thread([&] {
    std::vector<float> in = voice(128), out0(128), out1(128);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    for (int block = 0; block < 150; ++block) {
      plugin.processReplacing(inputs, outputs, 128);
      const auto finite = [](float s) { return std::isfinite(s); };
      if (!std::all_of(out0.begin(), out0.end(), finite) ||
          !std::all_of(out1.begin(), out1.end(), finite)) {
        ++nonFiniteBlocks;
      }
    }
    processing = false;
  });
}

TEST(Concurrency, ParameterChangesDuringProcessing) {
  auto plugin = loadTonequiver();
  ASSERT_NE(plugin, nullptr);
  plugin->open();
  plugin->setBlockSize(128);
  plugin->resume();

  std::atomic<bool> processing{true};
  std::atomic<int> nonFiniteBlocks{0};
  std::thread audio = audioThread(*plugin, processing, nonFiniteBlocks);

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

// Notes sent from a host's event thread while the audio thread processes: each
// list lands between two blocks, and the notes never touch a parameter.
TEST(Concurrency, NoteEventsDuringProcessing) {
  auto plugin = loadTonequiver();
  ASSERT_NE(plugin, nullptr);
  plugin->open();
  plugin->setBlockSize(128);
  plugin->resume();
  std::vector<float> before;
  for (int32_t i = 0; i < 27; ++i) before.push_back(plugin->parameter(i));

  std::atomic<bool> processing{true};
  std::atomic<int> nonFiniteBlocks{0};
  std::thread audio = audioThread(*plugin, processing, nonFiniteBlocks);
  for (int lists = 0; processing || lists < 100; ++lists) {
    const auto key = static_cast<uint8_t>(48 + lists % 24);
    plugin->sendMidi({{lists % 128, {0x90, key, 100}},
                      {64, {0xE0, 0x00, static_cast<uint8_t>(lists % 128)}},
                      {127, {0x80, static_cast<uint8_t>(key - 1), 0}}});
    if (lists % 20 == 0) std::this_thread::yield();
  }
  audio.join();
  EXPECT_EQ(nonFiniteBlocks, 0);
  for (int32_t i = 0; i < 27; ++i) EXPECT_EQ(plugin->parameter(i), before[i]) << i;
}

// Two host threads saving the state at once: each reads its answer after the
// request returned, while the other asks again. Every answer must stay
// readable and hold the whole state (a freed or half-rewritten answer is what
// the sanitizers and the comparison catch).
TEST(Concurrency, TwoThreadsSavingAtOnceEachReadTheWholeState) {
  auto plugin = loadTonequiver();
  ASSERT_NE(plugin, nullptr);
  plugin->open();
  plugin->setParameter(0, 0.25f);
  plugin->setParameter(26, 0.5f);
  const std::vector<uint8_t> expected = plugin->chunk(false);
  ASSERT_EQ(expected.size(), 8u + 27u * 8u);

  std::atomic<int> wrongAnswers{0};
  auto save = [&](int32_t programOnly) {
    for (int i = 0; i < 1000; ++i) {
      void* data = nullptr;
      const intptr_t size = plugin->dispatch(vst2::effGetChunk, programOnly, 0, &data);
      // A host writing the answer out takes its time; the other thread asks meanwhile.
      std::this_thread::yield();
      if (size != static_cast<intptr_t>(expected.size()) || data == nullptr ||
          std::memcmp(data, expected.data(), expected.size()) != 0) {
        ++wrongAnswers;
      }
    }
  };
  std::thread bank(save, 0);
  std::thread program(save, 1);
  bank.join();
  program.join();
  EXPECT_EQ(wrongAnswers, 0);
}

// Hosts read the effect record's latency without any lock, whenever they like,
// also while another thread changes the rate.
TEST(Concurrency, LatencyReadWhileTheRateChanges) {
  auto plugin = loadTonequiver();
  ASSERT_NE(plugin, nullptr);
  plugin->open();
  std::atomic<bool> changing{true};
  std::thread rates([&] {
    for (int i = 0; i < 40; ++i) plugin->setSampleRate(i % 2 == 0 ? 96000.0 : 44100.0);
    changing = false;
  });
  int otherValues = 0;
  while (changing) {
    const int32_t latency = plugin->initialDelay();
    if (latency != 2047 && latency != 4095) ++otherValues;
  }
  rates.join();
  EXPECT_EQ(otherValues, 0);
  EXPECT_EQ(plugin->initialDelay(), 2047);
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
