// MIDI events as a host sends them: a list whose count is followed by one
// pointer per event, each to a fixed 32-byte MIDI record.
#include <cstddef>

#include "plugin_host.h"

namespace vsthost {

intptr_t Plugin::sendMidi(const std::vector<MidiMessage>& messages) {
  midiRecords_.assign(messages.size(), vst2::VstMidiEvent{});
  for (std::size_t i = 0; i < messages.size(); ++i) {
    vst2::VstMidiEvent& record = midiRecords_[i];
    record.type = vst2::kVstMidiType;
    record.byteSize = static_cast<int32_t>(sizeof(vst2::VstMidiEvent));
    record.deltaFrames = messages[i].deltaFrames;
    for (int b = 0; b < 3; ++b) record.midiData[b] = static_cast<char>(messages[i].bytes[b]);
  }
  // The list's header (count and reserved field) spans the first two slots.
  constexpr std::size_t kHeaderSlots = offsetof(vst2::VstEvents, events) / sizeof(vst2::VstEvent*);
  static_assert(kHeaderSlots * sizeof(vst2::VstEvent*) == offsetof(vst2::VstEvents, events));
  midiList_.assign(kHeaderSlots + messages.size() + 2, nullptr);
  auto* list = reinterpret_cast<vst2::VstEvents*>(midiList_.data());
  list->numEvents = static_cast<int32_t>(messages.size());
  for (std::size_t i = 0; i < messages.size(); ++i) {
    midiList_[kHeaderSlots + i] = reinterpret_cast<vst2::VstEvent*>(&midiRecords_[i]);
  }
  return dispatch(vst2::effProcessEvents, 0, 0, list);
}

}  // namespace vsthost
