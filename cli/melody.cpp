/*
 * Turns the notes of a MIDI track into three-byte messages placed at sample frames, and deals them
 * out block by block. Options pass through melodyNotes, which checks the plug-in, to
 * melodyMessages, which checks the reach; the finished list is what a MelodyCursor walks through.
 * A note out of reach therefore stops the run before there is a list to play.
 */
#include "melody.h"

#include <cmath>
#include <cstdio>

#include "cli_error.h"
#include "midi_file.h"
#include "note_names.h"

namespace tonequiver::cli {
namespace {

constexpr int kReach = 36;  // semitones either side of A4 that "Fixed pitch" spans
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;

std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", seconds);
  return text;
}

}  // namespace

std::vector<MelodyMessage> melodyMessages(const MelodySource& source, double sampleRate) {
  const MidiNotes notes = readMidiNotes(source.path, source.track, source.channel);
  std::vector<MelodyMessage> messages;
  for (const MidiNoteEvent& event : notes.events) {
    // Key 60 transposed by 12 gives 60 - 69 + 12 = 3 and is sent as 72, so the message already
    // carries the transposition.
    const int semitones = event.key - 69 + source.transposeSemitones;
    if (event.on && std::abs(semitones) > kReach) {
      throw UsageError(source.path + ": note " + noteName(event.key) + " at " +
                       secondsText(event.seconds) + " is " + std::to_string(semitones) +
                       " semitones from A4" +
                       (source.transposeSemitones != 0 ? " after transposing" : "") +
                       ", beyond the reach of \"Fixed pitch\" (-36 to 36)");
    }
    // A note-off beyond reach belongs to no note that was sent.
    if (std::abs(semitones) > kReach) continue;
    // The file's channels are already chosen; the plug-in hears one voice.
    messages.push_back({std::llround(event.seconds * sampleRate),
                        {event.on ? kNoteOn : kNoteOff, static_cast<uint8_t>(69 + semitones),
                         static_cast<uint8_t>(event.on ? 100 : 0)}});
  }
  return messages;
}

std::vector<MelodyMessage> melodyNotes(const Options& options, const PluginParameters& parameters,
                                       double sampleRate) {
  // Without a melody any plug-in will do, so this comes before the plug-in check.
  if (options.melody.empty()) return {};
  if (!parameters.isTonequiver()) {
    throw UsageError("--melody plays its notes to Tonequiver; this plug-in is another");
  }
  return melodyMessages(
      {options.melody, options.melodyTrack, options.melodyChannel, options.melodyTranspose},
      sampleRate);
}

// The reference is to block_, which the next call clears and refills.
const std::vector<vsthost::MidiMessage>& MelodyCursor::block(int64_t start, int64_t frames) {
  block_.clear();
  // next_ only moves forward, so blocks must be asked for in rising order. With start 512 and 256
  // frames, a message at 600 gets offset 88 and one at 768 waits for the next block.
  for (; next_ < messages_.size() && messages_[next_].frame < start + frames; ++next_) {
    vsthost::MidiMessage message;
    message.deltaFrames =
        static_cast<int32_t>(std::max<int64_t>(0, messages_[next_].frame - start));
    for (int b = 0; b < 3; ++b) message.bytes[b] = messages_[next_].bytes[b];
    block_.push_back(message);
  }
  return block_;
}

}  // namespace tonequiver::cli
