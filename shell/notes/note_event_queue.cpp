#include "note_event_queue.h"

#include "midi_messages.h"

namespace tonequiver {

bool isNoteMessage(const uint8_t* bytes, uint32_t size) {
  if (bytes == nullptr || size < 3) return false;
  switch (midi::kind(bytes[0])) {
    case midi::kNoteOff:
    case midi::kNoteOn:
    case midi::kPitchBend:
      return true;
    case midi::kController:
      return midi::endsNotes(bytes[1]);
    default:
      return false;
  }
}

void NoteEventQueue::push(int32_t frame, const uint8_t* bytes, uint32_t size) {
  if (!isNoteMessage(bytes, size)) return;
  if (count_ == kCapacity) {
    ++dropped_;
    return;
  }
  const uint32_t at = frame < 0 ? 0 : static_cast<uint32_t>(frame);
  // Hosts send a block's events in time order, so this is the end as a rule;
  // a list out of order is put in order rather than played early.
  uint32_t slot = count_;
  while (slot > 0 && events_[slot - 1].frame > at) {
    events_[slot] = events_[slot - 1];
    --slot;
  }
  events_[slot] = {
      at, {bytes[0], static_cast<uint8_t>(bytes[1] & 0x7F), static_cast<uint8_t>(bytes[2] & 0x7F)}};
  ++count_;
}

}  // namespace tonequiver
