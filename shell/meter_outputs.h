// What the plug-in reports back to hosts that show output values (LV2's
// output control ports): the detected pitch, the target pitch and whether
// the voice is voiced, after every block. The plug-in's own LV2 editor draws
// from them; a host's generic view shows them as meters.
#pragma once

#include <array>
#include <cstdint>

namespace tonequiver {

enum MeterIndex : int32_t {
  kMeterDetectedPitch = 0,
  kMeterTargetPitch = 1,
  kMeterVoiced = 2,
  kMeterCount = 3,
};

struct MeterDescription {
  const char* symbol;
  const char* name;
  float min;
  float max;
  bool semitones;  // else a toggle, 0 or 1
};

// Pitches in semitones relative to the concert A, as the engine keeps them.
inline constexpr std::array<MeterDescription, kMeterCount> kMeterDescriptions = {{
    {"detected_pitch", "Detected pitch", -48.0f, 48.0f, true},
    {"target_pitch", "Target pitch", -48.0f, 48.0f, true},
    {"voiced", "Voiced", 0.0f, 1.0f, false},
}};

}  // namespace tonequiver
