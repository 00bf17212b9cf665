#include "midi_file.h"

#include <smf.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "cli_error.h"

namespace tonequiver::cli {
namespace {

// libsmf reports its reasons through glib's log; while a file is read they are
// kept for the error message instead of being printed.
class GlibMessages {
 public:
  GlibMessages() { previous_ = g_log_set_default_handler(&GlibMessages::keep, this); }
  ~GlibMessages() { g_log_set_default_handler(previous_, nullptr); }
  GlibMessages(const GlibMessages&) = delete;
  GlibMessages& operator=(const GlibMessages&) = delete;

  const std::string& first() const { return first_; }

 private:
  static void keep(const gchar*, GLogLevelFlags, const gchar* message, gpointer self) {
    auto* messages = static_cast<GlibMessages*>(self);
    if (messages->first_.empty() && message != nullptr) messages->first_ = message;
  }

  GLogFunc previous_ = nullptr;
  std::string first_;
};

struct SmfDeleter {
  void operator()(smf_t* smf) const { smf_delete(smf); }
};

bool isNoteMessage(const smf_event_t* event) {
  if (smf_event_is_metadata(event) || event->midi_buffer_length < 3) return false;
  const int status = event->midi_buffer[0] & 0xf0;
  return status == 0x80 || status == 0x90;
}

bool hasNotes(smf_track_t* track, int channel) {
  for (int i = 1; i <= track->number_of_events; ++i) {
    const smf_event_t* event = smf_track_get_event_by_number(track, i);
    if (event != nullptr && isNoteMessage(event) &&
        (channel == 0 || (event->midi_buffer[0] & 0x0f) == channel - 1)) {
      return true;
    }
  }
  return false;
}

// libsmf times events by pulses per quarter note only. A file timed in SMPTE
// frames (division: minus the frame rate, then ticks per frame) has absolute
// times that no tempo changes, so it is read as if timed in quarter notes
// and its pulses are converted here. Returns seconds per pulse for such a
// file, 0 for one timed in quarter notes.
double takeSmpteDivision(std::vector<unsigned char>& bytes) {
  constexpr size_t kDivisionAt = 12;  // in the MThd header chunk
  if (bytes.size() < kDivisionAt + 2 || (bytes[kDivisionAt] & 0x80) == 0) return 0.0;
  const int framesPerSecond = 256 - bytes[kDivisionAt];
  const int ticksPerFrame = bytes[kDivisionAt + 1];
  if (ticksPerFrame == 0) return 0.0;  // left for libsmf to refuse
  // 29 stands for the 29.97 frames per second of drop-frame timecode.
  const double rate = framesPerSecond == 29 ? 30000.0 / 1001.0 : framesPerSecond;
  bytes[kDivisionAt] = 0x00;
  bytes[kDivisionAt + 1] = 0x60;
  return 1.0 / (rate * ticksPerFrame);
}

// libsmf trusts the lengths in the chunk headers and reads past the end of
// its buffer when a chunk claims more bytes than the file holds (a truncated
// file). Every chunk is therefore checked to lie inside the file first; a few
// bytes of padding after the last chunk are let through, as libsmf ignores
// them.
bool chunksFitInFile(const std::vector<unsigned char>& bytes) {
  constexpr size_t kHeaderSize = 8;  // four letters, then a big-endian length
  size_t offset = 0;
  while (bytes.size() - offset >= kHeaderSize) {
    const size_t length = (size_t{bytes[offset + 4]} << 24) | (size_t{bytes[offset + 5]} << 16) |
                          (size_t{bytes[offset + 6]} << 8) | size_t{bytes[offset + 7]};
    if (length > bytes.size() - offset - kHeaderSize) return false;
    offset += kHeaderSize + length;
  }
  return true;
}

std::vector<unsigned char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RuntimeError(withSystemMessage("cannot open " + path));
  try {
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (!in.bad()) return bytes;
  } catch (const std::ios_base::failure&) {
    // a folder, say: the stream's reason is of no use to the user
  }
  throw RuntimeError(withSystemMessage("cannot read " + path));
}

}  // namespace

MidiNotes readMidiNotes(const std::string& path, int track, int channel) {
  std::vector<unsigned char> bytes = readFile(path);
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    throw RuntimeError(path + ": too large for a MIDI file");
  }
  // libsmf would say the same, but loses memory on that path.
  if (bytes.size() < 4 || std::string(bytes.begin(), bytes.begin() + 4) != "MThd") {
    throw RuntimeError(path + ": not a MIDI file (it does not start with an MThd header)");
  }
  if (!chunksFitInFile(bytes)) {
    throw RuntimeError(path + ": not a readable MIDI file (it ends inside a chunk: truncated?)");
  }
  const double secondsPerSmptePulse = takeSmpteDivision(bytes);
  std::unique_ptr<smf_t, SmfDeleter> smf;
  {
    GlibMessages messages;
    smf.reset(smf_load_from_memory(bytes.data(), static_cast<int>(bytes.size())));
    if (!smf) {
      std::string reason = messages.first();
      if (reason.rfind("SMF error: ", 0) == 0) reason.erase(0, 11);
      throw RuntimeError(path + ": not a readable MIDI file" +
                         (reason.empty() ? std::string() : " (" + reason + ")"));
    }
  }
  const std::string onChannel =
      channel == 0 ? std::string() : " on channel " + std::to_string(channel);
  MidiNotes notes;
  if (track == 0) {
    for (int i = 1; i <= smf->number_of_tracks && notes.track == 0; ++i) {
      if (hasNotes(smf_get_track_by_number(smf.get(), i), channel)) notes.track = i;
    }
    if (notes.track == 0) throw UsageError(path + " has no notes" + onChannel);
  } else {
    if (track > smf->number_of_tracks) {
      throw UsageError(path + " has " + std::to_string(smf->number_of_tracks) + " tracks, not " +
                       std::to_string(track));
    }
    if (!hasNotes(smf_get_track_by_number(smf.get(), track), channel)) {
      throw UsageError(path + ": track " + std::to_string(track) + " has no notes" + onChannel);
    }
    notes.track = track;
  }

  smf_track_t* chosen = smf_get_track_by_number(smf.get(), notes.track);
  for (int i = 1; i <= chosen->number_of_events; ++i) {
    const smf_event_t* event = smf_track_get_event_by_number(chosen, i);
    if (event == nullptr || !isNoteMessage(event)) continue;
    if (channel != 0 && (event->midi_buffer[0] & 0x0f) != channel - 1) continue;
    const bool on = (event->midi_buffer[0] & 0xf0) == 0x90 && event->midi_buffer[2] != 0;
    const double seconds = secondsPerSmptePulse > 0.0 ? event->time_pulses * secondsPerSmptePulse
                                                      : event->time_seconds;
    notes.events.push_back({seconds, event->midi_buffer[1] & 0x7f, on});
  }
  return notes;
}

}  // namespace tonequiver::cli
