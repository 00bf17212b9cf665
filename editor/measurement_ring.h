// What the audio thread measured, handed to an editor on another thread: one
// entry per processed block (detected pitch, target pitch, voiced state and
// the block's length), in a ring the editor reads behind the writer.
//
// Each entry is a single 64-bit atomic word, so a reader never sees half an
// entry and the writer never waits: publishing is two atomic stores, with no
// allocation, lock or system call on the audio path.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>

namespace tonequiver {

struct Measurement {
  float detectedPitch = 0.0f;  // semitones relative to the concert A
  float targetPitch = 0.0f;    // semitones relative to the concert A, to 1/100 semitone
  bool voiced = false;
  uint32_t frames = 0;  // samples in the block, at most kMaxFrames
};

class MeasurementRing {
 public:
  static constexpr uint32_t kCapacity = 1024;
  static constexpr uint32_t kMaxFrames = 0x7fff;

  // Audio thread: stores one block's measurement.
  void publish(const Measurement& m) {
    const uint64_t index = written_.load(std::memory_order_relaxed);
    // Release: a reader that sees this word also sees the count that made
    // room for it, and so knows when an entry it reads was overwritten.
    slots_[index % kCapacity].store(pack(m), std::memory_order_release);
    written_.store(index + 1, std::memory_order_release);
  }

  // Audio thread: the concert A and sample rate the pitches refer to.
  void publishSetting(float referenceA, float sampleRate) {
    referenceA_.store(referenceA, std::memory_order_relaxed);
    sampleRate_.store(sampleRate, std::memory_order_relaxed);
  }

  // Any thread: how many measurements were published so far.
  uint64_t written() const { return written_.load(std::memory_order_acquire); }

  // Any thread: measurement number `index`; false once the writer has lapped
  // it (the reader fell more than the ring's length behind).
  bool read(uint64_t index, Measurement& out) const {
    const uint64_t word = slots_[index % kCapacity].load(std::memory_order_acquire);
    if (written_.load(std::memory_order_acquire) > index + kCapacity - 1) return false;
    out = unpack(word);
    return true;
  }

  float referenceA() const { return referenceA_.load(std::memory_order_relaxed); }
  float sampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }

 private:
  // Detected pitch as its 32 float bits, target in hundredths of a semitone
  // (16 bits), frames (15 bits), voiced (1 bit).
  static uint64_t pack(const Measurement& m) {
    const float hundredths =
        std::round(std::fmax(-32767.0f, std::fmin(32767.0f, m.targetPitch * 100.0f)));
    const auto target =
        static_cast<uint16_t>(static_cast<int16_t>(std::isnan(hundredths) ? 0.0f : hundredths));
    const uint32_t frames = m.frames < kMaxFrames ? m.frames : kMaxFrames;
    return uint64_t{std::bit_cast<uint32_t>(m.detectedPitch)} | uint64_t{target} << 32 |
           uint64_t{frames} << 48 | uint64_t{m.voiced ? 1u : 0u} << 63;
  }
  static Measurement unpack(uint64_t word) {
    Measurement m;
    m.detectedPitch = std::bit_cast<float>(static_cast<uint32_t>(word));
    m.targetPitch =
        static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(word >> 32))) / 100.0f;
    m.frames = static_cast<uint32_t>(word >> 48) & kMaxFrames;
    m.voiced = (word >> 63) != 0;
    return m;
  }

  std::array<std::atomic<uint64_t>, kCapacity> slots_{};
  std::atomic<uint64_t> written_{0};
  std::atomic<float> referenceA_{440.0f};
  std::atomic<float> sampleRate_{44100.0f};
};

}  // namespace tonequiver
