/*
 * Builds MIDI bytes by appending big-endian fields to vectors, with no check that the result makes
 * sense. The length in a chunk is taken from the body it is given, so a body has to be complete
 * before it is wrapped. A track grows event by event with relative times, and singleTrackFile
 * converts absolute ticks into those.
 */
#include "midi_bytes.h"

#include <algorithm>

namespace midi_bytes {

Bytes chunk(const std::string& type, const Bytes& body) {
  Bytes bytes(type.begin(), type.end());
  const auto length = static_cast<uint32_t>(body.size());
  for (const int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<uint8_t>(length >> shift));
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

Bytes header(int format, int tracks, int division) {
  const auto word = [](int value) {
    return Bytes{static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  };
  return chunk("MThd", join({word(format), word(tracks), word(division)}));
}

Bytes variableLength(uint32_t value) {
  // Seven bits a byte, the lowest group made first and higher ones put before it with the top bit
  // set: 480 becomes 0x83 0x60. Values from 2^28 up take five bytes.
  Bytes bytes = {static_cast<uint8_t>(value & 0x7f)};
  while ((value >>= 7) != 0)
    bytes.insert(bytes.begin(), static_cast<uint8_t>(0x80 | (value & 0x7f)));
  return bytes;
}

TrackBody& TrackBody::event(uint32_t delta, const Bytes& bytes) {
  const Bytes deltaBytes = variableLength(delta);
  bytes_.insert(bytes_.end(), deltaBytes.begin(), deltaBytes.end());
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

Bytes tempoEvent(uint32_t microsecondsPerQuarter) {
  return {0xff,
          0x51,
          3,
          static_cast<uint8_t>(microsecondsPerQuarter >> 16),
          static_cast<uint8_t>(microsecondsPerQuarter >> 8),
          static_cast<uint8_t>(microsecondsPerQuarter)};
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes bytes;
  for (const Bytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

Bytes singleTrackFile(int ticksPerQuarter, std::vector<TimedEvent> events) {
  // Sorting comes first because the unsigned tick difference below would wrap on a step backwards.
  std::stable_sort(events.begin(), events.end(),
                   [](const TimedEvent& a, const TimedEvent& b) { return a.tick < b.tick; });
  TrackBody body;
  uint32_t tick = 0;
  for (const TimedEvent& event : events) {
    body.event(event.tick - tick, event.bytes);
    tick = event.tick;
  }
  body.endOfTrack();
  return join({header(0, 1, ticksPerQuarter), chunk("MTrk", body.bytes())});
}

}  // namespace midi_bytes
