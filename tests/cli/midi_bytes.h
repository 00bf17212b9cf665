// Standard MIDI files laid out byte by byte for the tests and the fuzzer's
// seeds, so that every field (broken ones too) is the test's to choose.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace midi_bytes {

using Bytes = std::vector<uint8_t>;

// A chunk: its four-letter type, its length and its body.
Bytes chunk(const std::string& type, const Bytes& body);

// The MThd chunk; `division` as stored (ticks per quarter, or SMPTE).
Bytes header(int format, int tracks, int division);

// A number as the variable-length quantity of delta times and lengths.
Bytes variableLength(uint32_t value);

// The meta event of a tempo change, without its delta time.
Bytes tempoEvent(uint32_t microsecondsPerQuarter);

// A track body written event by event: a delta time, then the event's bytes.
class TrackBody {
 public:
  TrackBody& event(uint32_t delta, const Bytes& bytes);
  TrackBody& tempo(uint32_t delta, uint32_t microsecondsPerQuarter) {
    return event(delta, tempoEvent(microsecondsPerQuarter));
  }
  TrackBody& endOfTrack(uint32_t delta = 0) { return event(delta, {0xff, 0x2f, 0x00}); }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// Concatenation, for files put together from chunks.
Bytes join(std::initializer_list<Bytes> parts);

struct TimedEvent {
  uint32_t tick;
  Bytes bytes;
};

// A format-0 file of one track holding `events` in time order (of events at
// one tick, the earlier in the list first), ended by End-of-Track.
Bytes singleTrackFile(int ticksPerQuarter, std::vector<TimedEvent> events);

}  // namespace midi_bytes
