// A melody from a MIDI file as the correction's target: while a note sounds,
// "Fixed pitch" holds the note's distance from A4 and "Pull to fixed pitch"
// is 1; between notes the pull is 0 and the voice keeps the pitch it has
// (within whatever scale is set). The changes are parameter automation and
// land at block boundaries like any other.
#pragma once

#include <string>
#include <vector>

#include "automation.h"
#include "plugin_parameters.h"

namespace tonequiver::cli {

struct MelodySource {
  std::string path;
  int track = 0;    // counted from 1; 0: the first track with notes
  int channel = 0;  // 1 … 16; 0: every channel
  int transposeSemitones = 0;
};

// The parameter changes that make the voice follow the melody, in time order.
// Of overlapping notes the latest sounds; when it ends, the one still held
// before it sounds again. Throws UsageError naming a note (and its time) that
// "Fixed pitch" cannot reach, RuntimeError for an unreadable file.
std::vector<AutomationEvent> melodyAutomation(const MelodySource& source,
                                              PluginParameters& parameters);

// Throws UsageError when other automation or a --set would fight the melody
// over its two parameters.
void checkMelodyOwnsItsParameters(const std::vector<AutomationEvent>& automation,
                                  const std::vector<std::string>& sets,
                                  PluginParameters& parameters);

}  // namespace tonequiver::cli
