// The C callbacks of the LV2 descriptor but instantiate, which the entry point
// owns. Each one finds the instance through the handle, checks it and forwards
// to IPlugLV2; an exception ends there, so nothing unexpected reaches the host.
#pragma once

#include <lv2/core/lv2.h>

namespace lv2glue {

void connectPort(LV2_Handle instance, uint32_t port, void* data);
void activate(LV2_Handle instance);
void run(LV2_Handle instance, uint32_t frames);
void deactivate(LV2_Handle instance);
void cleanup(LV2_Handle instance);
const void* extensionData(const char* uri);

}  // namespace lv2glue
