// The MIDI messages that reach the plug-in before a block, each at its own
// sample of that block, kept in sample order in storage of fixed size so that
// taking them allocates nothing on the audio thread.
#pragma once

#include <array>
#include <cstdint>

namespace tonequiver {

// One MIDI message the notes act on, at `frame` of the block.
struct NoteEvent {
  uint32_t frame;
  uint8_t bytes[3];
};

class NoteEventQueue {
 public:
  // More events than any host sends for one block: a MIDI cable carries about
  // one message per millisecond, this is one for every two samples of a block
  // of 2048.
  static constexpr uint32_t kCapacity = 1024;

  // Instance lock held. Keeps the message for `frame` (a negative frame is the
  // block's first sample), after those already held for the same frame. A
  // message the notes do not act on is not kept. When the store is full, the
  // message is dropped and counted: the events already held stay as they are.
  void push(int32_t frame, const uint8_t* bytes, uint32_t size);
  // Instance lock held: the block took every event.
  void clear() { count_ = 0; }

  const NoteEvent* begin() const { return events_.data(); }
  const NoteEvent* end() const { return events_.data() + count_; }
  bool empty() const { return count_ == 0; }
  uint32_t size() const { return count_; }
  // Events dropped because the store was full, since construction.
  uint64_t dropped() const { return dropped_; }

 private:
  std::array<NoteEvent, kCapacity> events_{};
  uint32_t count_ = 0;
  uint64_t dropped_ = 0;
};

// Whether a message is one the notes act on: note-on, note-off, all notes off
// (and all sound off), pitch bend, on any channel.
bool isNoteMessage(const uint8_t* bytes, uint32_t size);

}  // namespace tonequiver
