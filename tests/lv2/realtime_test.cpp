// The LV2 plug-in's run makes no heap allocation, control changes and long
// blocks included, with the allocation counter of the VST 2.4 tests.
#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "lv2_plugin.h"
#include "sung_phrase.h"
#include "tonequiver.h"

namespace lv2test {
namespace {

using namespace tonequiver;

TEST(Lv2RealTime, RunMakesNoHeapAllocation) {
  if (!allocation_counter::available()) GTEST_SKIP() << "sanitizer allocator in use";
  for (double rate : {44100.0, 96000.0}) {
    std::string error;
    auto plugin = Lv2Plugin::load(rate, error);
    ASSERT_NE(plugin, nullptr) << error;
    // Hard tune with the LFO, so that every stage of the engine is busy.
    for (uint32_t note = kParamNoteA; note <= kParamNoteAb; ++note) plugin->setControl(note, 2.0f);
    plugin->setControl(kParamStrength, 1.0f);
    plugin->setControl(kParamLfoDepth, 0.5f);
    const std::vector<float> input = sungPhrase(rate, 1.0);
    std::vector<float> output(input.size());

    allocation_counter::start();
    std::size_t done = 0;
    for (uint32_t block = 0; done < input.size(); ++block) {
      // Blocks of three lengths, the longest beyond the glue's pieces, and a
      // control change now and then.
      const uint32_t lengths[] = {512, 171, 3000};
      const auto frames =
          static_cast<uint32_t>(std::min<std::size_t>(lengths[block % 3], input.size() - done));
      if (block % 7 == 0) plugin->setControl(kParamShift, static_cast<float>(block % 5));
      // Notes on, bent and off inside the block, now and then beyond a piece.
      const auto key = static_cast<uint8_t>(48 + block % 24);
      const testutil::TimedMidi notes[] = {
          {0, {0x90, key, 100}},
          {frames / 3, {0xE0, 0, static_cast<uint8_t>(block % 128)}},
          {frames - 1, {0x80, key, 0}}};
      if (block % 2 == 0) plugin->setMidi(notes, 3, 0);
      plugin->run(input.data() + done, output.data() + done, frames);
      done += frames;
    }
    EXPECT_EQ(allocation_counter::stop(), 0u) << "at " << rate << " Hz";
  }
}

}  // namespace
}  // namespace lv2test
