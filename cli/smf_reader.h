// The parts of a standard MIDI file the melody needs, read from its bytes
// with every length checked against what is there: the time division, and
// per track its note messages and tempo changes at their tick times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tonequiver::cli {

// A file the reader refuses; what() says so in the user's terms: "not a MIDI
// file (…)" or "not a readable MIDI file (…)".
class MalformedMidi : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SmfNote {
  uint64_t tick;
  int channel;  // 0 … 15
  int key;      // 0 … 127
  bool on;      // a note-on of velocity 0 is an off
};

struct SmfTempo {
  uint64_t tick;
  uint32_t microsecondsPerQuarter;
};

struct SmfTrack {
  std::vector<SmfNote> notes;   // in file order, which is time order
  std::vector<SmfTempo> tempi;  // in file order
};

struct StandardMidiFile {
  // 0: one track; 1: tracks that sound together; 2: independent sequences.
  int format = 0;
  // Timed in quarter notes: ticksPerQuarter > 0. Timed in SMPTE frames:
  // ticksPerQuarter is 0 and a tick lasts 1 / (framesPerSecond × ticksPerFrame).
  int ticksPerQuarter = 0;
  double framesPerSecond = 0.0;
  int ticksPerFrame = 0;
  std::vector<SmfTrack> tracks;
};

// Throws MalformedMidi for anything but a readable file. Unknown chunks are
// skipped; a track may end without its End-of-Track event where its chunk
// ends; bytes after End-of-Track, and fewer than a chunk header's worth after
// the last chunk, are ignored.
StandardMidiFile parseStandardMidiFile(const uint8_t* bytes, size_t size);

}  // namespace tonequiver::cli
