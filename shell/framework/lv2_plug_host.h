// The host connection an LV2 entry point receives, handed through the product
// class to the framework without the product seeing its type.
#pragma once

#include <cstdint>

namespace iplug {

struct PlugHost {
  double sampleRate = 0.0;
  // The host's URID of a MIDI event (midi:MidiEvent); 0 when it gave no map.
  uint32_t midiEventType = 0;
};

}  // namespace iplug
