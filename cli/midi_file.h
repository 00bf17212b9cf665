// The notes of one track of a standard MIDI file, with times in seconds after
// the file's tempo map and time division.
#pragma once

#include <string>
#include <vector>

namespace tonequiver::cli {

struct MidiNoteEvent {
  double seconds;
  int key;  // MIDI note number, 69 = A4
  bool on;  // a note-on; a note-on of velocity 0 is an off
};

struct MidiNotes {
  int track = 0;                      // the track read, counted from 1
  std::vector<MidiNoteEvent> events;  // in time order
};

// Reads the note events of `track` (counted from 1; 0 picks the first track
// with notes) on `channel` (1 … 16; 0 takes every channel). Throws
// RuntimeError with a one-line reason for a file that is not a readable MIDI
// file, UsageError when the chosen track does not exist or has no notes.
MidiNotes readMidiNotes(const std::string& path, int track, int channel);

// The same from the bytes of a file already read; `name` stands for the file
// in the messages.
MidiNotes midiNotesFromBytes(const std::vector<unsigned char>& bytes, const std::string& name,
                             int track, int channel);

}  // namespace tonequiver::cli
