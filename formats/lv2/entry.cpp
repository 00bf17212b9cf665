// The module's one exported entry point: the descriptor of the plug-in. Its
// instantiate makes one instance of the product for the host's sample rate;
// construction is serialised across the whole process because hosts may
// create instances from several threads at once.
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "callbacks.h"
#include "denormal_guard.h"
#include "iplug_lv2.h"
#include "make_plug.h"
#include "plugin_uri.h"

namespace {

std::mutex& constructionLock() {
  static std::mutex lock;
  return lock;
}

// The host's URID of a MIDI event, 0 when it offers no URID map.
uint32_t midiEventType(const LV2_Feature* const* features) {
  for (; features != nullptr && *features != nullptr; ++features) {
    if (std::strcmp((*features)->URI, LV2_URID__map) != 0 || (*features)->data == nullptr) continue;
    const auto* map = static_cast<const LV2_URID_Map*>((*features)->data);
    return map->map(map->handle, LV2_MIDI__MidiEvent);
  }
  return 0;
}

// Host thread: setup only, allocates. A rate that is no positive number gives
// no instance, nor does a host without the URID map the bundle requires (the
// MIDI input's events are typed by it); the format reports either to the host
// as a failure.
LV2_Handle instantiate(const LV2_Descriptor* /*descriptor*/, double sampleRate,
                       const char* /*bundlePath*/, const LV2_Feature* const* features) {
  const tonequiver::HostCallFpState fpState;
  if (!(sampleRate >= 1.0)) return nullptr;
  try {
    const uint32_t midiEvent = midiEventType(features);
    if (midiEvent == 0) return nullptr;
    std::lock_guard lock(constructionLock());
    auto plug =
        std::make_unique<iplug::IPlugLV2>(iplug::makePlug(iplug::PlugHost{sampleRate}), midiEvent);
    plug->start();
    return plug.release();
  } catch (...) {
    return nullptr;
  }
}

const LV2_Descriptor kDescriptor = {
    tonequiver::lv2::kPluginUri,
    instantiate,
    lv2glue::connectPort,
    lv2glue::activate,
    lv2glue::run,
    lv2glue::deactivate,
    lv2glue::cleanup,
    lv2glue::extensionData,
};

}  // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  return index == 0 ? &kDescriptor : nullptr;
}
