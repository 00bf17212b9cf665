#include "midi_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

#include "cli_error.h"
#include "smf_reader.h"

namespace tonequiver::cli {
namespace {

bool onChannel(const SmfNote& note, int channel) {
  return channel == 0 || note.channel == channel - 1;
}

bool hasNotes(const SmfTrack& track, int channel) {
  return std::any_of(track.notes.begin(), track.notes.end(),
                     [&](const SmfNote& note) { return onChannel(note, channel); });
}

// Seconds from ticks of the track `trackIndex`. In quarter notes, the tempo
// changes of every track make one map (a tempo holds from its tick until the
// next; 120 per minute before the first; of changes at one tick the last
// holds), but in a file of independent sequences (format 2) only those of
// the track itself. In SMPTE frames a tick has a fixed length that no tempo
// changes.
class TickClock {
 public:
  TickClock(const StandardMidiFile& midi, size_t trackIndex) {
    if (midi.ticksPerQuarter == 0) {
      segments_.push_back({0, 0.0, 1.0 / (midi.framesPerSecond * midi.ticksPerFrame)});
      return;
    }
    std::vector<SmfTempo> tempi;
    for (size_t i = 0; i < midi.tracks.size(); ++i) {
      if (midi.format == 2 && i != trackIndex) continue;
      tempi.insert(tempi.end(), midi.tracks[i].tempi.begin(), midi.tracks[i].tempi.end());
    }
    std::stable_sort(tempi.begin(), tempi.end(),
                     [](const SmfTempo& a, const SmfTempo& b) { return a.tick < b.tick; });
    const auto secondsPerTick = [&](uint32_t microsecondsPerQuarter) {
      return microsecondsPerQuarter / (1e6 * midi.ticksPerQuarter);
    };
    constexpr uint32_t kDefaultTempo = 500000;
    segments_.push_back({0, 0.0, secondsPerTick(kDefaultTempo)});
    for (const SmfTempo& tempo : tempi) {
      segments_.push_back(
          {tempo.tick, seconds(tempo.tick), secondsPerTick(tempo.microsecondsPerQuarter)});
    }
  }

  double seconds(uint64_t tick) const {
    // The last segment starting at or before `tick`; the first starts at 0.
    const auto after = std::upper_bound(
        segments_.begin(), segments_.end(), tick,
        [](uint64_t at, const Segment& segment) { return at < segment.startTick; });
    const Segment& segment = *(after - 1);
    return segment.startSeconds +
           static_cast<double>(tick - segment.startTick) * segment.secondsPerTick;
  }

 private:
  struct Segment {
    uint64_t startTick;
    double startSeconds;
    double secondsPerTick;
  };
  std::vector<Segment> segments_;
};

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

MidiNotes midiNotesFromBytes(const std::vector<unsigned char>& bytes, const std::string& name,
                             int track, int channel) {
  StandardMidiFile midi;
  try {
    midi = parseStandardMidiFile(bytes.data(), bytes.size());
  } catch (const MalformedMidi& refused) {
    throw RuntimeError(name + ": " + refused.what());
  }
  const std::string onChannelText =
      channel == 0 ? std::string() : " on channel " + std::to_string(channel);
  const int trackCount = static_cast<int>(midi.tracks.size());
  MidiNotes notes;
  if (track == 0) {
    for (int i = 1; i <= trackCount && notes.track == 0; ++i) {
      if (hasNotes(midi.tracks[static_cast<size_t>(i - 1)], channel)) notes.track = i;
    }
    if (notes.track == 0) throw UsageError(name + " has no notes" + onChannelText);
  } else {
    if (track > trackCount) {
      throw UsageError(name + " has " + std::to_string(trackCount) + " tracks, not " +
                       std::to_string(track));
    }
    if (!hasNotes(midi.tracks[static_cast<size_t>(track - 1)], channel)) {
      throw UsageError(name + ": track " + std::to_string(track) + " has no notes" + onChannelText);
    }
    notes.track = track;
  }

  const size_t chosen = static_cast<size_t>(notes.track - 1);
  const TickClock clock(midi, chosen);
  for (const SmfNote& note : midi.tracks[chosen].notes) {
    if (onChannel(note, channel))
      notes.events.push_back({clock.seconds(note.tick), note.key, note.on});
  }
  return notes;
}

MidiNotes readMidiNotes(const std::string& path, int track, int channel) {
  const std::vector<unsigned char> bytes = readFile(path);
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    throw RuntimeError(path + ": too large for a MIDI file");
  }
  return midiNotesFromBytes(bytes, path, track, channel);
}

}  // namespace tonequiver::cli
