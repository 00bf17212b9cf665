// The notes a player holds, from the MIDI messages of every channel, and the
// one that sounds: the latest of overlapping notes sounds, and when it ends a
// note still held sounds again. Pitch bend moves a channel's notes by up to
// two semitones either way.
#pragma once

#include <array>
#include <cstdint>

namespace tonequiver {

class HeldNotes {
 public:
  // A message the notes act on (see isNoteMessage); others change nothing.
  void take(const uint8_t bytes[3]);
  // Every note ends and every channel's bend returns to the centre.
  void endAll();

  bool sounding() const { return count_ > 0; }
  // The sounding note's pitch in semitones relative to A4 (MIDI key 69),
  // its channel's bend included. Only meaningful while a note sounds.
  float pitch() const;

 private:
  static constexpr uint32_t kChannels = 16;
  static constexpr uint32_t kKeys = 128;
  // Every key of every channel can be held at once, so the stack cannot fill.
  static constexpr uint32_t kMaxHeld = kChannels * kKeys;
  static constexpr uint16_t kBendCentre = 8192;

  void press(uint16_t note);
  void release(uint16_t note);

  // channel * 128 + key, the latest pressed last.
  std::array<uint16_t, kMaxHeld> held_{};
  uint32_t count_ = 0;
  std::array<uint16_t, kChannels> bend_ = filledBends();

  static constexpr std::array<uint16_t, kChannels> filledBends() {
    std::array<uint16_t, kChannels> bends{};
    for (uint16_t& bend : bends) bend = kBendCentre;
    return bends;
  }
};

}  // namespace tonequiver
