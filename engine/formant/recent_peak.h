// The largest magnitude among the most recent samples: a sliding window,
// kept as the maxima of whole chunks of 64 samples, so the value covers the
// last `span` samples and at most one chunk more. Unlike a decaying peak, it
// forgets a glitch of any size as soon as the glitch leaves the window.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "float_lanes.h"

namespace tonequiver {

struct RecentPeak {
  static constexpr uint32_t kChunk = 64;

  std::unique_ptr<float[]> chunkPeaks;  // ring of the completed chunks' maxima
  uint32_t chunkCount = 0;
  uint32_t nextChunk = 0;
  uint32_t inChunk = 0;
  float current = 0.0f;    // maximum of the chunk being filled
  float completed = 0.0f;  // maximum of the completed chunks in the window

  // Setup only: allocates, and forgets everything. The ring is padded to
  // whole groups of four with zeros, which no magnitude falls below.
  void resize(uint32_t span) {
    chunkCount = std::max(1u, (span + kChunk - 1) / kChunk);
    chunkPeaks = std::make_unique<float[]>(paddedCount());
    clear();
  }

  void clear() {
    std::fill_n(chunkPeaks.get(), paddedCount(), 0.0f);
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
    completed = largestChunkPeak();
    current = 0.0f;
    inChunk = 0;
  }

  float value() const { return std::max(current, completed); }

 private:
  uint32_t paddedCount() const { return (chunkCount + 3) / 4 * 4; }

  // Four lanes of maxima, then the largest of them. The magnitudes are
  // neither negative nor NaN, so the largest is the same in any order.
  float largestChunkPeak() const {
    using lanes::Float4;
    Float4 largest = lanes::load4(chunkPeaks.get());
    for (uint32_t i = 4; i < paddedCount(); i += 4) {
      const Float4 peaks = lanes::load4(chunkPeaks.get() + i);
      largest = peaks > largest ? peaks : largest;
    }
    return std::max(std::max(largest[0], largest[1]), std::max(largest[2], largest[3]));
  }
};

}  // namespace tonequiver
