// The input's recent peak against its plain definition: the largest magnitude
// of the chunk being filled and of the last chunkCount completed chunks of 64
// samples, after every sample, for ring lengths of every remainder modulo four.
#include "recent_peak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "test_seed.h"

namespace tonequiver {
namespace {

TEST(RecentPeak, EqualsTheLargestMagnitudeOfTheChunksInItsWindow) {
  const ::test::TestSeed seed(5);
  std::mt19937 random(seed.value());
  std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
  // Spans of 1 to 5 chunks, and the guards' span at 44100 Hz (74 chunks).
  for (const uint32_t span : {1u, 64u, 65u, 129u, 200u, 257u, 4726u}) {
    RecentPeak peak;
    peak.resize(span);
    const uint32_t chunks = (span + RecentPeak::kChunk - 1) / RecentPeak::kChunk;
    std::vector<float> magnitudes;
    for (uint32_t i = 0; i < (chunks + 3) * RecentPeak::kChunk; ++i) {
      // Mostly small values with rare large ones, which must leave the window
      // again; exact zeros too.
      const float u = uniform(random);
      const float magnitude = u < 0.01f ? 100.0f * u : (u < 0.1f ? 0.0f : u * 0.01f);
      magnitudes.push_back(magnitude);
      peak.push(magnitude);

      const size_t filling = magnitudes.size() % RecentPeak::kChunk;
      const size_t completedChunks = magnitudes.size() / RecentPeak::kChunk;
      const size_t first =
          (completedChunks - std::min<size_t>(completedChunks, chunks)) * RecentPeak::kChunk;
      const float expected =
          *std::max_element(magnitudes.begin() + static_cast<ptrdiff_t>(first), magnitudes.end());
      ASSERT_EQ(peak.value(), expected)
          << "span " << span << ", sample " << i << ", filling " << filling;
    }
  }
}

}  // namespace
}  // namespace tonequiver
