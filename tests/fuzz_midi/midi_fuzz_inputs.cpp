/*
 * Builds three small MIDI files in memory and runs the melody reader on given bytes, sorting the
 * result into read, refused or finding. The files combine the same few track bodies under
 * different formats and time divisions. Exceptions derived from std::exception end here as an
 * outcome, so a caller needs only the returned value and the finding text.
 */
#include "midi_fuzz_inputs.h"

#include <cmath>
#include <cstring>

#include "cli_error.h"
#include "midi_file.h"

namespace midi_fuzz {

using midi_bytes::chunk;
using midi_bytes::header;
using midi_bytes::join;
using midi_bytes::TrackBody;

std::vector<Bytes> seedFiles() {
  TrackBody melody;
  // {62, 0} and {64, 90} carry no status byte: running status reuses 0x90, and velocity 0 makes
  // the first a note-off.
  melody.event(0, {0xff, 0x03, 5, 'v', 'o', 'i', 'c', 'e'})
      .event(0, {0x90, 60, 80})
      .event(240, {0x80, 60, 0})
      .event(0, {0x90, 62, 80})
      .event(120, {62, 0})
      .event(0, {64, 90})
      .event(0x3fff, {0x91, 67, 70})
      .event(10, {0xe0, 0, 0x40})
      .event(0, {0xb0, 7, 100})
      .event(0, {0x80, 64, 0})
      .event(30, {0x81, 67, 0})
      .endOfTrack();
  TrackBody conductor;
  conductor.tempo(0, 500000).event(0, {0xff, 0x58, 4, 4, 2, 24, 8}).tempo(960, 750000).endOfTrack();
  TrackBody escapes;
  escapes.event(0, {0xf0, 4, 0x7e, 0x7f, 0x09, 0xf7})
      .event(0, {0xc2, 5})
      .event(5, {0x92, 48, 1})
      .event(5, {0xf7, 3, 0xf3, 0x01, 0xf8})
      .event(5, {0xd2, 20})
      .event(100, {0x92, 48, 0})
      .endOfTrack();
  // Division 0xe728 is SMPTE time: 0xe7 is -25, for 25 frames a second, and 0x28 is 40 ticks a
  // frame, so one tick lasts 1 ms.
  return {
      join({header(0, 1, 480), chunk("MTrk", melody.bytes())}),
      join({header(1, 3, 96), chunk("MTrk", conductor.bytes()), chunk("XFIH", {1, 2, 3, 4}),
            chunk("MTrk", escapes.bytes()), chunk("MTrk", melody.bytes())}),
      join({header(2, 2, 0xe728), chunk("MTrk", escapes.bytes()), chunk("MTrk", {})}),
  };
}

Outcome readOrRefused(const Bytes& bytes, int track, int channel, std::string& finding) {
  try {
    const auto notes = tonequiver::cli::midiNotesFromBytes(bytes, "fuzz.mid", track, channel);
    double last = 0.0;
    for (const auto& event : notes.events) {
      // Negated so that a NaN time, which compares false, is caught too; equal times pass.
      if (!(event.seconds >= last) || !std::isfinite(event.seconds) || event.key < 0 ||
          event.key > 127) {
        finding = "notes out of order, not finite or not a key";
        return Outcome::finding;
      }
      last = event.seconds;
    }
    return Outcome::read;
  } catch (const tonequiver::cli::RuntimeError& refused) {
    if (std::strchr(refused.what(), '\n') == nullptr) return Outcome::refused;
    finding = "a refusal of more than one line";
  } catch (const tonequiver::cli::UsageError&) {
    return Outcome::refused;
  } catch (const std::exception& other) {
    finding = std::string("an exception of another kind: ") + other.what();
  }
  return Outcome::finding;
}

}  // namespace midi_fuzz
