// The VST 2.4 build of the same tree as the reference: the settings the LV2
// tests give as port values, turned into the positions a VST 2.4 host sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "played_notes.h"

namespace lv2test {

// One control setting, as the real value an LV2 host writes to the port
// with the parameter's index. Values outside the range and NaN are allowed.
struct Setting {
  int32_t index;
  float value;
};

// The position a VST 2.4 host would send for `value`, by the parameter's own
// range and without any clamping: (value - min) / (max - min), so a value out
// of range gives a position out of 0..1 and a NaN stays a NaN.
float positionFor(const Setting& setting);

// A setting made between two blocks, before the one starting at `frame`.
struct Change {
  std::size_t frame;
  Setting setting;
};

// The VST 2.4 plug-in's output for `input` (processReplacing, 512-frame
// blocks, mono input on both channels) with `settings` set after opening and
// `changes` made on the way.
std::vector<float> renderVst(const std::vector<float>& input, double rate,
                             const std::vector<Setting>& settings,
                             const std::vector<Change>& changes = {});

// The VST 2.4 plug-in with these positions (a program file's), same blocks.
std::vector<float> renderVstPositions(const std::vector<float>& input, double rate,
                                      const std::vector<float>& positions);

// The VST 2.4 plug-in's output with `events` sent as MIDI before the block
// each falls in (same blocks, default settings).
std::vector<float> renderVstNotes(const std::vector<float>& input, double rate,
                                  const std::vector<testutil::TimedMidi>& events);

// The reported latency of the VST 2.4 plug-in at `rate`.
int32_t vstLatency(double rate);

// Hard tune in C major: the scale's notes snap, the others are out, full
// strength, no smoothing.
std::vector<Setting> hardTuneCMajor();

}  // namespace lv2test
