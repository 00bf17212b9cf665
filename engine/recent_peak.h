// The largest magnitude among the most recent samples: a sliding window,
// kept as the maxima of whole chunks of 64 samples, so the value covers the
// last `span` samples and at most one chunk more. Unlike a decaying peak, it
// forgets a glitch of any size as soon as the glitch leaves the window.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

namespace tonequiver {

struct RecentPeak {
  static constexpr uint32_t kChunk = 64;

  std::unique_ptr<float[]> chunkPeaks;  // ring of the completed chunks' maxima
  uint32_t chunkCount = 0;
  uint32_t nextChunk = 0;
  uint32_t inChunk = 0;
  float current = 0.0f;    // maximum of the chunk being filled
  float completed = 0.0f;  // maximum of the completed chunks in the window

  // Setup only: allocates, and forgets everything.
  void resize(uint32_t span) {
    chunkCount = std::max(1u, (span + kChunk - 1) / kChunk);
    chunkPeaks = std::make_unique<float[]>(chunkCount);
    clear();
  }

  void clear() {
    std::fill_n(chunkPeaks.get(), chunkCount, 0.0f);
    nextChunk = 0;
    inChunk = 0;
    current = 0.0f;
    completed = 0.0f;
  }

  // Audio thread: one magnitude (finite, not negative) per sample.
  void push(float magnitude) {
    current = std::max(current, magnitude);
    if (++inChunk < kChunk) return;
    chunkPeaks[nextChunk] = current;
    if (++nextChunk == chunkCount) nextChunk = 0;
    completed = *std::max_element(chunkPeaks.get(), chunkPeaks.get() + chunkCount);
    current = 0.0f;
    inChunk = 0;
  }

  float value() const { return std::max(current, completed); }
};

}  // namespace tonequiver
