// Comparing the LV2 plug-in's output with the VST 2.4 plug-in's.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace lv2test {

// Both outputs with the reported latency removed, compared sample for
// sample, bit for bit. Both formats run the same engine on the same float
// samples (the VST 2.4 plug-in's 32-bit path and the LV2 glue both widen to
// double, process, and round once to float), so no difference is allowed;
// float WAV files carry the samples unchanged.
inline void expectSameAfterLatency(const std::vector<float>& lv2, const std::vector<float>& vst,
                                   std::size_t latency) {
  ASSERT_EQ(lv2.size(), vst.size());
  ASSERT_GT(lv2.size(), latency);
  std::size_t differing = 0;
  std::size_t first = 0;
  bool heard = false;
  for (std::size_t i = latency; i < lv2.size(); ++i) {
    if (std::memcmp(&lv2[i], &vst[i], sizeof(float)) != 0 && differing++ == 0) first = i;
    heard = heard || lv2[i] != 0.0f;
  }
  EXPECT_EQ(differing, 0u) << "first at output sample " << first - latency << ": LV2 " << lv2[first]
                           << ", VST " << vst[first];
  EXPECT_TRUE(heard) << "silence proves nothing";
}

// A copy of `samples` with NaN and infinite samples scattered through it, as
// a glitch upstream in a host's chain leaves them.
inline std::vector<float> withBadSamples(std::vector<float> samples) {
  const float bad[] = {std::nanf(""), INFINITY, -INFINITY};
  for (std::size_t i = 3000, k = 0; i < samples.size(); i += 7919, ++k) samples[i] = bad[k % 3];
  return samples;
}

}  // namespace lv2test
