// A melody from a MIDI file as the correction's target: its notes go to the
// plug-in as note events at their own samples, exactly as a host sends a
// MIDI track's notes. The plug-in does the rest: while a note sounds the
// target is that note with full pull; of overlapping notes the latest
// sounds, and when it ends the one still held before it sounds again;
// between notes the settings hold as given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "options.h"
#include "plugin_host.h"
#include "plugin_parameters.h"

namespace tonequiver::cli {

struct MelodySource {
  std::string path;
  int track = 0;    // counted from 1; 0: the first track with notes
  int channel = 0;  // 1 … 16; 0: every channel
  int transposeSemitones = 0;
};

// One note-on or note-off of the melody, at the sample of its time.
struct MelodyMessage {
  int64_t frame;
  uint8_t bytes[3];
};

// The melody's notes as MIDI messages at `sampleRate`, in time order (those of
// one instant in file order), the times rounded to the nearest sample. Throws
// UsageError naming a note (and its time) beyond -36 … 36 semitones from A4,
// the reach of "Fixed pitch", and RuntimeError for an unreadable file.
std::vector<MelodyMessage> melodyMessages(const MelodySource& source, double sampleRate);

// The messages of the command's --melody file (none without one). Throws
// UsageError when the plug-in run is not Tonequiver, besides the above.
std::vector<MelodyMessage> melodyNotes(const Options& options, const PluginParameters& parameters,
                                       double sampleRate);

// Hands out the messages of each block as the block's MIDI events.
class MelodyCursor {
 public:
  explicit MelodyCursor(std::vector<MelodyMessage> messages) : messages_(std::move(messages)) {}

  // The messages in [start, start + frames), each at its offset in the block.
  const std::vector<vsthost::MidiMessage>& block(int64_t start, int64_t frames);

 private:
  std::vector<MelodyMessage> messages_;
  std::vector<vsthost::MidiMessage> block_;
  size_t next_ = 0;
};

}  // namespace tonequiver::cli
