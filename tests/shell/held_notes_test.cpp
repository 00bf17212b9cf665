// The notes held and the one that sounds, message by message.
#include "notes/held_notes.h"

#include <gtest/gtest.h>

#include <vector>

namespace tonequiver {
namespace {

// A bare array cannot be an element of a vector, so the three bytes are wrapped in a struct. The
// extra pair of braces around each message in the table comes from this.
struct Message {
  uint8_t bytes[3];
};

TEST(HeldNotes, SoundingNoteAfterEachSequence) {
  const struct {
    const char* what;
    std::vector<Message> messages;
    bool sounding;
    // Key minus 69 plus the bend: key 60 gives -9. A bend is 14 bits with the low seven first,
    // centred on 8192. Fully up is 16383, only 8191 above the centre, yet must give 2.0 to within
    // float rounding. Dividing both directions by 8192 would give about 1.9998 and fail.
    float pitch;  // semitones from A4
  } cases[] = {
      {"one note", {{{0x90, 72, 1}}}, true, 3.0f},
      {"the latest of two", {{{0x90, 60, 90}}, {{0x90, 64, 90}}}, true, -5.0f},
      {"the earlier again", {{{0x90, 60, 90}}, {{0x90, 64, 90}}, {{0x80, 64, 0}}}, true, -9.0f},
      {"velocity 0 ends it", {{{0x90, 60, 90}}, {{0x90, 60, 0}}}, false, 0.0f},
      {"pressed again moves to the top",
       {{{0x90, 60, 90}}, {{0x90, 64, 90}}, {{0x90, 60, 90}}, {{0x80, 60, 0}}},
       true,
       -5.0f},
      {"a note-off on another channel ends nothing",
       {{{0x90, 60, 90}}, {{0x81, 60, 0}}},
       true,
       -9.0f},
      {"all notes off on any channel",
       {{{0x90, 60, 90}}, {{0x93, 62, 90}}, {{0xB7, 123, 0}}},
       false,
       0.0f},
      {"another controller changes nothing", {{{0x90, 60, 90}}, {{0xB0, 7, 0}}}, true, -9.0f},
      {"bend fully up", {{{0xE0, 0x7F, 0x7F}}, {{0x90, 69, 90}}}, true, 2.0f},
      {"bend fully down", {{{0x90, 69, 90}}, {{0xE0, 0x00, 0x00}}}, true, -2.0f},
      {"bend of another channel", {{{0xE1, 0x00, 0x00}}, {{0x90, 69, 90}}}, true, 0.0f},
      {"centre", {{{0xE0, 0x7F, 0x7F}}, {{0xE0, 0x00, 0x40}}, {{0x90, 69, 90}}}, true, 0.0f},
  };
  for (const auto& c : cases) {
    HeldNotes notes;
    for (const Message& message : c.messages) notes.take(message.bytes);
    EXPECT_EQ(notes.sounding(), c.sounding) << c.what;
    // The pitch is compared only while a note sounds, so the 0.0f in the silent rows is never
    // checked.
    if (c.sounding) {
      EXPECT_FLOAT_EQ(notes.pitch(), c.pitch) << c.what;
    }
  }
}

// The bend goes in before the note and is fully down. Had it survived endAll(), the same key
// pressed again would read -2 instead of 0.
TEST(HeldNotes, EndAllForgetsNotesAndBends) {
  HeldNotes notes;
  const uint8_t bend[3] = {0xE0, 0x00, 0x00};
  const uint8_t on[3] = {0x90, 69, 90};
  notes.take(bend);
  notes.take(on);
  notes.endAll();
  EXPECT_FALSE(notes.sounding());
  notes.take(on);
  EXPECT_FLOAT_EQ(notes.pitch(), 0.0f);
}

}  // namespace
}  // namespace tonequiver
