// The MIDI messages the played notes act on: status kinds (the upper half of
// the status byte; the lower half is the channel) and controller numbers.
#pragma once

#include <cstdint>

namespace tonequiver::midi {

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kController = 0xB0;
constexpr uint8_t kPitchBend = 0xE0;

constexpr uint8_t kAllSoundOff = 120;
constexpr uint8_t kAllNotesOff = 123;

constexpr uint8_t kind(uint8_t status) {
  return status & 0xF0;
}

// A controller that ends every note.
constexpr bool endsNotes(uint8_t controller) {
  return (controller & 0x7F) == kAllNotesOff || (controller & 0x7F) == kAllSoundOff;
}

}  // namespace tonequiver::midi
