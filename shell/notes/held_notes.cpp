#include "held_notes.h"

#include "midi_messages.h"

namespace tonequiver {

namespace {

constexpr double kBendRangeSemitones = 2.0;

}  // namespace

void HeldNotes::take(const uint8_t bytes[3]) {
  const uint32_t channel = bytes[0] & 0x0F;
  const auto note = static_cast<uint16_t>(channel * kKeys + (bytes[1] & 0x7F));
  switch (midi::kind(bytes[0])) {
    case midi::kNoteOn:
      // A note-on of velocity 0 is a note-off.
      if ((bytes[2] & 0x7F) != 0) {
        press(note);
      } else {
        release(note);
      }
      break;
    case midi::kNoteOff:
      release(note);
      break;
    case midi::kPitchBend:
      bend_[channel] = static_cast<uint16_t>((bytes[2] & 0x7F) << 7 | (bytes[1] & 0x7F));
      break;
    case midi::kController:
      // All notes off and all sound off end every note of the voice, whatever
      // channel held it: the plug-in plays one voice from every channel.
      if (midi::endsNotes(bytes[1])) count_ = 0;
      break;
    default:
      break;
  }
}

void HeldNotes::endAll() {
  count_ = 0;
  bend_ = filledBends();
}

// A key pressed again while held moves to the top: it sounds, as the latest.
void HeldNotes::press(uint16_t note) {
  release(note);
  held_[count_++] = note;
}

void HeldNotes::release(uint16_t note) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < count_; ++i) {
    if (held_[i] != note) held_[kept++] = held_[i];
  }
  count_ = kept;
}

// The bend's full range reaches two semitones both ways: 0 is -2 and 16383 +2.
float HeldNotes::pitch() const {
  const uint16_t note = held_[count_ - 1];
  const int32_t key = note % kKeys;
  const int32_t bend = bend_[note / kKeys] - kBendCentre;
  const double bendSemitones =
      kBendRangeSemitones * bend / (bend >= 0 ? kBendCentre - 1.0 : kBendCentre);
  return static_cast<float>(key - 69 + bendSemitones);
}

}  // namespace tonequiver
