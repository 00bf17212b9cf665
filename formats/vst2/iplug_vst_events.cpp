// Events the host sends are sent straight back: a MIDI event as a new MIDI
// event with the same frame offset and its three data bytes, any other event
// as it came. Lists go out in batches from fixed storage, so echoing allocates
// nothing on the audio thread. A plug-in that receives MIDI is also handed
// each MIDI event's bytes at its frame offset. An event whose declared size
// does not reach its data bytes is passed on as it came and not read.
#include <cstddef>
#include <cstring>

#include "iplug_vst_state.h"

namespace iplug {

namespace {

// Hosts count an event's size with or without its type and size fields; the
// data bytes lie within it either way when it reaches them without those.
bool holdsMidiData(const vst2::VstEvent& event) {
  constexpr auto kDataEnd = offsetof(vst2::VstMidiEvent, midiData) + 3;
  constexpr auto kHeader = offsetof(vst2::VstEvent, deltaFrames);
  return event.byteSize >= static_cast<int32_t>(kDataEnd - kHeader);
}

}  // namespace

// Host thread (usually the audio thread, before the block), instance lock held.
intptr_t IPlugVST::processEvents(const void* ptr) {
  if (ptr == nullptr) return 0;
  State& s = *state_;
  const auto* received = static_cast<const vst2::VstEvents*>(ptr);
  EventList& list = s.echoList;

  auto flush = [&] {
    if (list.numEvents > 0) {
      callHost(vst2::audioMasterProcessEvents, 0, 0, reinterpret_cast<vst2::VstEvents*>(&list),
               0.0f);
    }
    list.numEvents = 0;
  };

  // The list holds numEvents pointers although its array is declared with two.
  const auto* pointers = reinterpret_cast<vst2::VstEvent* const*>(
      reinterpret_cast<const char*>(received) + offsetof(vst2::VstEvents, events));

  list.numEvents = 0;
  for (int32_t i = 0; i < received->numEvents; ++i) {
    vst2::VstEvent* event = pointers[i];
    if (event == nullptr) continue;
    if (event->type == vst2::kVstMidiType && holdsMidiData(*event)) {
      const auto* midi = reinterpret_cast<const vst2::VstMidiEvent*>(event);
      if (plug_->identity().receivesMidi) {
        plug_->handleMidiMessage(midi->deltaFrames,
                                 reinterpret_cast<const uint8_t*>(midi->midiData), 3);
      }
      vst2::VstMidiEvent& echo = s.echoedMidi[list.numEvents];
      echo = vst2::VstMidiEvent{};
      echo.type = vst2::kVstMidiType;
      echo.byteSize = static_cast<int32_t>(sizeof(vst2::VstMidiEvent));
      echo.deltaFrames = midi->deltaFrames;
      std::memcpy(echo.midiData, midi->midiData, 3);
      list.events[list.numEvents] = reinterpret_cast<vst2::VstEvent*>(&echo);
    } else {
      list.events[list.numEvents] = event;
    }
    if (++list.numEvents == kEventBatch) flush();
  }
  flush();
  return 1;
}

}  // namespace iplug
