// The module's one exported entry point: the descriptor of the plug-in. Its
// instantiate makes one instance of the product for the host's sample rate;
// construction is serialised across the whole process because hosts may
// create instances from several threads at once.
#include <lv2/core/lv2.h>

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

// Host thread: setup only, allocates. A rate that is no positive number gives
// no instance, which the format reports to the host as a failure.
LV2_Handle instantiate(const LV2_Descriptor* /*descriptor*/, double sampleRate,
                       const char* /*bundlePath*/, const LV2_Feature* const* /*features*/) {
  const tonequiver::HostCallFpState fpState;
  if (!(sampleRate >= 1.0)) return nullptr;
  try {
    std::lock_guard lock(constructionLock());
    auto plug = std::make_unique<iplug::IPlugLV2>(iplug::makePlug(iplug::PlugHost{sampleRate}));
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
