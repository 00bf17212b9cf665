#include "smf_reader.h"

#include <cstring>
#include <string>

namespace tonequiver::cli {
namespace {

[[noreturn]] void refuse(const std::string& reason) {
  throw MalformedMidi("not a readable MIDI file (" + reason + ")");
}

// Bytes that cannot be read past: every read checks what is left, and one
// that would go beyond the end refuses the file with `endReason`.
class ByteCursor {
 public:
  ByteCursor(const uint8_t* bytes, size_t size, std::string endReason)
      : at_(bytes), end_(bytes + size), endReason_(std::move(endReason)) {}

  size_t left() const { return static_cast<size_t>(end_ - at_); }

  const uint8_t* take(size_t count) {
    if (count > left()) refuse(endReason_);
    const uint8_t* start = at_;
    at_ += count;
    return start;
  }

  uint8_t byte() { return *take(1); }

  uint32_t bigEndian(int count) {
    const uint8_t* bytes = take(static_cast<size_t>(count));
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
  }

  // A delta time or a length: seven bits a byte, the high bit set on every
  // byte but the last, four bytes at most.
  uint32_t variableLength(const std::string& owner) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const uint8_t next = byte();
      value = (value << 7) | (next & 0x7fu);
      if ((next & 0x80u) == 0) return value;
    }
    refuse(owner + " has a variable-length number of more than four bytes");
  }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
  std::string endReason_;
};

constexpr uint8_t kMetaEvent = 0xff;
constexpr uint8_t kMetaEndOfTrack = 0x2f;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kSysEx = 0xf0;
constexpr uint8_t kSysExEscape = 0xf7;

// Program change and channel pressure carry one data byte, every other
// channel message two.
int dataBytesOf(uint8_t status) {
  const int kind = status & 0xf0;
  return kind == 0xc0 || kind == 0xd0 ? 1 : 2;
}

SmfTrack parseTrack(const uint8_t* body, size_t length, size_t number) {
  const std::string name = "track " + std::to_string(number);
  ByteCursor in(body, length, name + " ends inside an event");
  SmfTrack track;
  uint64_t tick = 0;
  uint8_t runningStatus = 0;  // none yet
  while (in.left() > 0) {
    tick += in.variableLength(name);
    const uint8_t first = in.byte();
    if (first == kMetaEvent) {
      const uint8_t type = in.byte();
      const uint32_t size = in.variableLength(name);
      const uint8_t* data = in.take(size);
      if (type == kMetaEndOfTrack) break;
      if (type == kMetaTempo) {
        // A longer tempo event is read by its first three bytes, as later
        // versions of the format may add fields; a shorter one has no tempo.
        if (size < 3) refuse(name + " has a tempo change of " + std::to_string(size) + " bytes");
        track.tempi.push_back(
            {tick, (uint32_t{data[0]} << 16) | (uint32_t{data[1]} << 8) | data[2]});
      }
      continue;
    }
    if (first == kSysEx || first == kSysExEscape) {
      in.take(in.variableLength(name));
      continue;
    }
    if (first > kSysEx) refuse(name + " has an event of unknown kind");
    // A data byte first repeats the last channel message's status. Meta and
    // system-exclusive events in between leave it, as lenient readers do.
    const bool repeated = first < 0x80;
    if (!repeated) runningStatus = first;
    if (runningStatus == 0) refuse(name + " has a data byte where an event should begin");
    uint8_t data[2] = {repeated ? first : in.byte(), 0};
    if (dataBytesOf(runningStatus) == 2) data[1] = in.byte();
    if (((data[0] | data[1]) & 0x80u) != 0) refuse(name + " has a status byte inside a message");
    const int kind = runningStatus & 0xf0;
    if (kind == 0x80 || kind == 0x90) {
      track.notes.push_back({tick, runningStatus & 0x0f, data[0], kind == 0x90 && data[1] != 0});
    }
  }
  return track;
}

}  // namespace

StandardMidiFile parseStandardMidiFile(const uint8_t* bytes, size_t size) {
  if (size < 4 || std::memcmp(bytes, "MThd", 4) != 0) {
    throw MalformedMidi("not a MIDI file (it does not start with an MThd header)");
  }
  ByteCursor file(bytes, size, "it ends inside a chunk: truncated?");
  file.take(4);
  const uint32_t headerLength = file.bigEndian(4);
  if (headerLength < 6) refuse("its header has " + std::to_string(headerLength) + " bytes, not 6");
  // A longer header is read by its first six bytes, as with meta events.
  ByteCursor header(file.take(headerLength), headerLength, "");
  const uint32_t format = header.bigEndian(2);
  if (format > 2) refuse("format " + std::to_string(format) + ", not 0, 1 or 2");
  const uint32_t declaredTracks = header.bigEndian(2);
  const uint32_t division = header.bigEndian(2);

  StandardMidiFile midi;
  midi.format = static_cast<int>(format);
  if ((division & 0x8000u) != 0) {
    // Minus the frame rate in the high byte, ticks per frame in the low one;
    // 29 stands for the 29.97 frames per second of drop-frame timecode.
    const int framesPerSecond = 256 - static_cast<int>(division >> 8);
    midi.framesPerSecond = framesPerSecond == 29 ? 30000.0 / 1001.0 : framesPerSecond;
    midi.ticksPerFrame = static_cast<int>(division & 0xffu);
    if (midi.ticksPerFrame == 0) refuse("its time division has 0 ticks per frame");
  } else {
    midi.ticksPerQuarter = static_cast<int>(division);
    if (midi.ticksPerQuarter == 0) refuse("its time division has 0 ticks per quarter note");
  }

  // Chunks of other types are skipped, as the format asks of readers that do
  // not know them; so are chunks after the declared tracks.
  constexpr size_t kChunkHeaderSize = 8;
  while (midi.tracks.size() < declaredTracks && file.left() >= kChunkHeaderSize) {
    const uint8_t* type = file.take(4);
    const uint32_t length = file.bigEndian(4);
    const uint8_t* body = file.take(length);
    if (std::memcmp(type, "MTrk", 4) == 0) {
      midi.tracks.push_back(parseTrack(body, length, midi.tracks.size() + 1));
    }
  }
  if (midi.tracks.size() < declaredTracks) {
    refuse("its header declares " + std::to_string(declaredTracks) + " tracks, it holds " +
           std::to_string(midi.tracks.size()) + ": truncated?");
  }
  return midi;
}

}  // namespace tonequiver::cli
