/*
 * Turns the note events of one MIDI track into timed changes of two plug-in parameters, and
 * refuses user settings that touch the same two. melodyAutomation replays the notes as a stack of
 * held keys and adds changes only when the key on top differs from the one sounding.
 * checkMelodyOwnsItsParameters compares parameter indices, so it has to see the user's automation
 * before the melody's own changes are merged in; those would count as a clash.
 */
#include "melody.h"

#include <algorithm>
#include <cstdio>

#include "cli_error.h"
#include "midi_file.h"
#include "note_names.h"

namespace tonequiver::cli {
namespace {

constexpr const char* kFixedPitch = "Fixed pitch";
constexpr const char* kPull = "Pull to fixed pitch";

std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", seconds);
  return text;
}

}  // namespace

std::vector<AutomationEvent> melodyAutomation(const MelodySource& source,
                                              PluginParameters& parameters) {
  const MidiNotes notes = readMidiNotes(source.path, source.track, source.channel);
  const int fixedPitch = parameters.find(kFixedPitch);
  const int pull = parameters.find(kPull);
  const float pullOn = parameters.resolve(pull, "1");
  const float pullOff = parameters.resolve(pull, "0");

  // Until the first note the voice is left as sung.
  std::vector<AutomationEvent> changes = {{0.0, pull, pullOff}};
  std::vector<int> held;  // keys held, the latest last
  int sounding = -1;
  const std::vector<MidiNoteEvent>& events = notes.events;
  // There is no increment here because the inner loop consumes at least the event whose time was
  // just read. Each pass therefore handles one instant.
  for (size_t i = 0; i < events.size();) {
    const double seconds = events[i].seconds;
    // Everything at one instant first, so that a note ending where the next
    // begins does not open a gap.
    for (; i < events.size() && events[i].seconds == seconds; ++i) {
      const MidiNoteEvent& event = events[i];
      // Erasing before pushing moves a repeated note-on to the top instead of holding the key
      // twice, so a single note-off releases it. An off for a key that is not held changes
      // nothing.
      held.erase(std::remove(held.begin(), held.end(), event.key), held.end());
      if (event.on) held.push_back(event.key);
    }
    const int now = held.empty() ? -1 : held.back();
    // Releasing a key that lies under a later one, or ending and restriking the same key at one
    // instant, leaves the top as it was and adds no change.
    if (now == sounding) continue;
    sounding = now;
    if (now < 0) {
      changes.push_back({seconds, pull, pullOff});
      continue;
    }
    // Key 60 transposed by 12 gives 60 - 69 + 12 = 3 semitones above A4.
    const int semitones = now - 69 + source.transposeSemitones;
    float position = 0.0f;
    try {
      position = parameters.resolve(fixedPitch, std::to_string(semitones));
    } catch (const UsageError&) {
      // The note is named as it stands in the file so the user can find it there, while the
      // distance includes the transposition.
      throw UsageError(source.path + ": note " + noteName(now) + " at " + secondsText(seconds) +
                       " is " + std::to_string(semitones) + " semitones from A4" +
                       (source.transposeSemitones != 0 ? " after transposing" : "") +
                       ", beyond the reach of \"" + kFixedPitch + "\" (-36 to 36)");
    }
    // The target precedes the pull in the list, though both carry the same time.
    changes.push_back({seconds, fixedPitch, position});
    changes.push_back({seconds, pull, pullOn});
  }
  return changes;
}

void checkMelodyOwnsItsParameters(const std::vector<AutomationEvent>& automation,
                                  const std::vector<std::string>& sets,
                                  PluginParameters& parameters) {
  const int owned[] = {parameters.find(kFixedPitch), parameters.find(kPull)};
  const auto clash = [&](int index) {
    throw UsageError("--melody drives \"" + parameters.name(index) +
                     "\"; it cannot be set or automated as well");
  };
  for (const AutomationEvent& event : automation) {
    if (std::find(std::begin(owned), std::end(owned), event.index) != std::end(owned)) {
      clash(event.index);
    }
  }
  for (const std::string& assignment : sets) {
    // Without an '=' the search yields npos, and substr then passes on the whole text as the name.
    const int index = parameters.find(assignment.substr(0, assignment.find('=')));
    if (std::find(std::begin(owned), std::end(owned), index) != std::end(owned)) clash(index);
  }
}

}  // namespace tonequiver::cli
