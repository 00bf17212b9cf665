// The MIDI melody reader on files broken in the ways real and mutated files
// are: what it accepts it reads exactly, what it refuses it refuses with one
// reason, and nothing makes it read outside the file.
#include "midi_file.h"

#include <gtest/gtest.h>

#include "cli_error.h"
#include "midi_bytes.h"

namespace cli_test {
namespace {

using midi_bytes::Bytes;
using midi_bytes::chunk;
using midi_bytes::header;
using midi_bytes::join;
using midi_bytes::TrackBody;
using tonequiver::cli::MidiNoteEvent;
using tonequiver::cli::midiNotesFromBytes;
using tonequiver::cli::RuntimeError;
using tonequiver::cli::UsageError;

constexpr int kPpqn = 480;  // at the default tempo, 960 ticks a second

// Middle C for a quarter note from the start, without End-of-Track.
TrackBody middleC() {
  // The caller decides whether End-of-Track follows, so the same notes serve files with and
  // without it. At 960 ticks a second the delta of 480 puts the note-off at 0.5 s.
  TrackBody body;
  body.event(0, {0x90, 60, 80}).event(480, {0x80, 60, 0});
  return body;
}

Bytes track(const TrackBody& body) {
  return chunk("MTrk", body.bytes());
}
Bytes endedMiddleC() {
  return track(middleC().endOfTrack());
}
// Drops bytes from the end and leaves any length field as it was, so a cut chunk still claims its
// full size. The count must not exceed the size, or the unsigned subtraction wraps.
Bytes withoutLast(Bytes bytes, size_t count) {
  bytes.resize(bytes.size() - count);
  return bytes;
}

const std::vector<MidiNoteEvent> kMiddleC = {{0.0, 60, true}, {0.5, 60, false}};

struct Accepted {
  const char* what;
  Bytes file;
  // Any other number counts track chunks from 1, and chunks of other types are not counted: 2 is
  // the second MTrk even with an XFIH before it.
  int track;  // 0: the first with notes
  std::vector<MidiNoteEvent> expected;
};

TEST(MidiFileTest, FilesWhoseMeaningIsPlainAreReadExactly) {
  // The expected times follow from the tempo in force. 1000000 microseconds a quarter is 480 ticks
  // a second, so 960 ticks last 2.0 s in the format 1 case but 1.0 s in format 2, where the other
  // track's tempo does not apply. The change part-way gives 960 ticks at the default (1.0 s) plus
  // 480 at the new tempo (1.0 s). In 0xe728 the high byte is -25 and the low byte 40, so 1000
  // ticks make a second and 600 make 0.6 s.
  const Accepted cases[] = {
      {"an unknown chunk between tracks; a tempo map in the first track times the second",
       join({header(1, 2, kPpqn), track(TrackBody().tempo(0, 1000000).endOfTrack()),
             chunk("XFIH", {1, 2, 3}),
             track(TrackBody().event(0, {0x90, 62, 9}).event(960, {0x90, 62, 0}).endOfTrack())}),
       2,
       {{0.0, 62, true}, {2.0, 62, false}}},
      {"independent sequences (format 2): only the track's own tempo counts",
       join({header(2, 2, kPpqn), track(TrackBody().tempo(0, 1000000).endOfTrack()),
             track(TrackBody().event(0, {0x90, 62, 9}).event(960, {0x90, 62, 0}).endOfTrack())}),
       2,
       {{0.0, 62, true}, {1.0, 62, false}}},
      {"a tempo change part-way",
       join({header(0, 1, kPpqn), track(TrackBody()
                                            .event(0, {0x90, 60, 80})
                                            .tempo(960, 1000000)
                                            .event(480, {0x80, 60, 0})
                                            .endOfTrack())}),
       0,
       {{0.0, 60, true}, {2.0, 60, false}}},
      {"a track without End-of-Track", join({header(0, 1, kPpqn), track(middleC())}), 0, kMiddleC},
      {"empty track chunks",
       join({header(1, 3, kPpqn), chunk("MTrk", {}), chunk("MTrk", {}), endedMiddleC()}), 0,
       kMiddleC},
      {"an F7 escape and a system-exclusive event",
       join({header(0, 1, kPpqn), track(TrackBody()
                                            .event(0, {0xf7, 2, 0xf3, 0x01})
                                            .event(0, {0xf0, 3, 0x7e, 0x09, 0xf7})
                                            .event(0, {0x90, 60, 80})
                                            .event(480, {0x80, 60, 0}))}),
       0, kMiddleC},
      {"running status, across a meta event; a note-on of velocity 0 ends the note",
       join({header(0, 1, kPpqn), track(TrackBody()
                                            .event(0, {0x90, 60, 80})
                                            .event(240, {0xff, 0x01, 1, 'x'})
                                            .event(0, {60, 0})
                                            .event(240, {0xc0, 5})
                                            .event(0, {0x90, 64, 70})
                                            .endOfTrack())}),
       0,
       {{0.0, 60, true}, {0.25, 60, false}, {0.5, 64, true}}},
      {"a longer tempo event by its first three bytes; bytes after End-of-Track",
       join({header(0, 1, kPpqn), track(TrackBody()
                                            .event(0, {0xff, 0x51, 4, 0x0f, 0x42, 0x40, 0x00})
                                            .event(0, {0x90, 60, 80})
                                            .event(480, {0x80, 60, 0})
                                            .endOfTrack()
                                            .event(0, {0x90, 1}))}),
       0,
       {{0.0, 60, true}, {1.0, 60, false}}},
      {"a cut chunk after the declared tracks",
       join({header(0, 1, kPpqn), endedMiddleC(), withoutLast(chunk("XFIH", {1, 2, 3, 4}), 2)}), 0,
       kMiddleC},
      {"a header longer than six bytes; padding after the last chunk",
       join({chunk("MThd", {0, 0, 0, 1, 0x01, 0xe0, 0xaa, 0xbb}), endedMiddleC(), {0, 0, 0}}), 0,
       kMiddleC},
      {"SMPTE frames: 25 a second of 40 ticks, tempo ignored",
       join({header(0, 1, 0xe728), track(TrackBody()
                                             .tempo(0, 1000000)
                                             .event(0, {0x90, 60, 80})
                                             .event(600, {0x80, 60, 0})
                                             .endOfTrack())}),
       0,
       {{0.0, 60, true}, {0.6, 60, false}}},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(c.what);
    const auto notes = midiNotesFromBytes(c.file, "tune.mid", c.track, 0);
    // Fatal, because the loop below indexes both lists by the expected count and would run past a
    // shorter result.
    ASSERT_EQ(notes.events.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      // Times come from floating-point division, hence the tolerance; key and on/off must match
      // exactly.
      EXPECT_NEAR(notes.events[i].seconds, c.expected[i].seconds, 1e-9) << i;
      EXPECT_EQ(notes.events[i].key, c.expected[i].key) << i;
      EXPECT_EQ(notes.events[i].on, c.expected[i].on) << i;
    }
  }
}

struct Refused {
  const char* what;
  Bytes file;
  // A fragment to be found somewhere in the message, not the whole of it.
  const char* reason;
};

TEST(MidiFileTest, BrokenFilesAreRefusedWithTheirReason) {
  // A complete file that ends in End-of-Track. Cutting two bytes off it leaves the MTrk length
  // larger than what remains.
  const Bytes oneTrack = join({header(0, 1, kPpqn), endedMiddleC()});
  // Where the cut is made decides the reason. Shortening a finished chunk makes its length overrun
  // the file ("ends inside a chunk"), while shortening the body before chunk() wraps it gives a
  // correct length around an unfinished event ("ends inside an event"). The system-exclusive
  // length 0x8f 0x7f is 15 * 128 + 127 = 2047 bytes, with a single byte left in the chunk. The
  // format and division cases hold no track at all, yet must be refused for their header and not
  // for the missing track.
  const Refused cases[] = {
      {"a 14-byte file that is only a header declaring 2 tracks", header(1, 2, kPpqn),
       "not a readable MIDI file (its header declares 2 tracks, it holds 0: truncated?)"},
      {"more tracks declared than exist", join({header(1, 3, kPpqn), endedMiddleC()}),
       "declares 3 tracks, it holds 1"},
      {"a track chunk with another name",
       join({header(1, 2, kPpqn), endedMiddleC(), chunk("MTrx", middleC().bytes())}),
       "declares 2 tracks, it holds 1"},
      {"a tempo event shorter than 3 bytes",
       join({header(0, 1, kPpqn), track(TrackBody().event(0, {0xff, 0x51, 2, 0x07, 0xa1}))}),
       "track 1 has a tempo change of 2 bytes"},
      {"a file cut inside its track", withoutLast(oneTrack, 2), "ends inside a chunk: truncated?"},
      {"a file cut inside its header", withoutLast(header(0, 1, kPpqn), 3), "ends inside a chunk"},
      {"an event cut by the end of its chunk",
       join({header(0, 1, kPpqn), chunk("MTrk", withoutLast(middleC().bytes(), 1))}),
       "track 1 ends inside an event"},
      {"a meta event longer than its chunk",
       join({header(0, 1, kPpqn), chunk("MTrk", {0, 0xff, 0x01, 0x7f, 'a'})}),
       "track 1 ends inside an event"},
      {"a system-exclusive event longer than its chunk",
       join({header(0, 1, kPpqn), chunk("MTrk", {0, 0xf0, 0x8f, 0x7f, 0xf7})}),
       "track 1 ends inside an event"},
      {"a delta time of five bytes",
       join({header(0, 1, kPpqn), chunk("MTrk", {0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 80})}),
       "more than four bytes"},
      {"a data byte before any status", join({header(0, 1, kPpqn), chunk("MTrk", {0, 60, 80})}),
       "data byte where an event"},
      {"a status byte inside a message",
       join({header(0, 1, kPpqn), chunk("MTrk", {0, 0x90, 60, 0x80})}), "status byte inside"},
      {"a system message a file cannot hold",
       join({header(0, 1, kPpqn), chunk("MTrk", {0, 0xf2, 0, 0})}), "event of unknown kind"},
      {"a header of five bytes", chunk("MThd", {0, 0, 0, 1, 1}), "its header has 5 bytes"},
      {"format 3", header(3, 1, kPpqn), "format 3, not 0, 1 or 2"},
      {"no ticks per quarter note", header(0, 1, 0), "0 ticks per quarter note"},
      {"no ticks per SMPTE frame", header(0, 1, 0xe700), "0 ticks per frame"},
      {"three bytes", {'M', 'T', 'h'}, "not a MIDI file (it does not start with an MThd header)"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      midiNotesFromBytes(c.file, "tune.mid", 0, 0);
      // Reached only when nothing was thrown. An exception that is not a RuntimeError passes the
      // handler below and fails the test as well.
      ADD_FAILURE() << "accepted";
    } catch (const RuntimeError& refused) {
      const std::string message = refused.what();
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      // It covers both wordings, "not a readable MIDI file" and "not a MIDI file".
      EXPECT_EQ(message.rfind("tune.mid: not a ", 0), 0u) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

// Every prefix of a file that uses every kind of event, and every value of
// every one of its bytes: each is read or refused with the command's own
// errors (under the sanitizers, without touching a byte outside the file).
TEST(MidiFileTest, EveryCutAndEveryByteValueIsReadOrRefused) {
  // The bytes {60, 0} run on under status 0xa1, so they are a second key-pressure message and not
  // a note-off. The delta 0x4000 needs three bytes (0x81 0x80 0x00), which lets cuts and changed
  // bytes fall inside a longer quantity. The first track has no End-of-Track, and the note is
  // never ended.
  const Bytes file =
      join({header(1, 2, kPpqn), track(TrackBody().tempo(0, 600000).event(0, {0xff, 0x03, 1, 'v'})),
            chunk("XFIH", {7}),
            track(TrackBody()
                      .event(0, {0xf0, 1, 0xf7})
                      .event(0, {0x91, 60, 80})
                      .event(200, {0xa1, 60, 3})
                      .event(0, {60, 0})
                      .event(100, {0xf7, 1, 0xf8})
                      .event(0x4000, {0xd1, 9})
                      .endOfTrack())});
  // Counts successful reads, so that the final check fails if the reader simply refuses
  // everything; the loops alone would pass in that case.
  size_t read = 0;
  const auto attempt = [&](const Bytes& bytes) {
    // 0 leaves the choice of track to the reader, 2 names one that a cut or changed file may no
    // longer have. Both error types count as a refusal, and any other exception escapes and fails
    // the test.
    for (const int track : {0, 2}) {
      try {
        midiNotesFromBytes(bytes, "tune.mid", track, 0);
        ++read;
      } catch (const RuntimeError&) {
      } catch (const UsageError&) {
      }
    }
  };
  // Runs from the empty file up to and including the whole one, hence <=.
  for (size_t size = 0; size <= file.size(); ++size)
    attempt(Bytes(file.begin(), file.begin() + size));
  for (size_t at = 0; at < file.size(); ++at) {
    // A fresh copy for each position restores the byte changed before, so every attempt differs
    // from the file in at most one byte. The file has 80 bytes, which makes 80 * 256 = 20480
    // variants, each tried with both track numbers.
    Bytes mutated = file;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never reach 256.
    for (int value = 0; value < 256; ++value) {
      mutated[at] = static_cast<uint8_t>(value);
      attempt(mutated);
    }
  }
  EXPECT_GT(read, 0u);
}

}  // namespace
}  // namespace cli_test
