#include "callbacks.h"

#include "denormal_guard.h"
#include "iplug_lv2.h"

// The calls that compute run in the plug-in's own floating-point state,
// whatever the host left (see denormal_guard.h), and give the host's back on
// return.
namespace lv2glue {

namespace {

iplug::IPlugLV2* instanceOf(LV2_Handle instance) {
  return static_cast<iplug::IPlugLV2*>(instance);
}

}  // namespace

// Audio thread or host thread, never during run.
void connectPort(LV2_Handle instance, uint32_t port, void* data) {
  try {
    if (iplug::IPlugLV2* plug = instanceOf(instance)) plug->connectPort(port, data);
  } catch (...) {
  }
}

// Host thread: may allocate.
void activate(LV2_Handle instance) {
  const tonequiver::HostCallFpState fpState;
  try {
    if (iplug::IPlugLV2* plug = instanceOf(instance)) plug->activate();
  } catch (...) {
  }
}

// Audio thread.
void run(LV2_Handle instance, uint32_t frames) {
  const tonequiver::HostCallFpState fpState;
  try {
    if (iplug::IPlugLV2* plug = instanceOf(instance)) plug->run(frames);
  } catch (...) {
  }
}

// Host thread.
void deactivate(LV2_Handle instance) {
  const tonequiver::HostCallFpState fpState;
  try {
    if (iplug::IPlugLV2* plug = instanceOf(instance)) plug->deactivate();
  } catch (...) {
  }
}

// Host thread: the host makes no other call on this instance from now on.
void cleanup(LV2_Handle instance) {
  delete instanceOf(instance);
}

// The plug-in offers no extension interfaces.
const void* extensionData(const char* /*uri*/) {
  return nullptr;
}

}  // namespace lv2glue
