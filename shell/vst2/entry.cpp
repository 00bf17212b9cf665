// The module's two exported entry points. Both construct one Tonequiver for
// the calling host and hand back its effect record; construction is
// serialised across the whole process because hosts may load instances from
// several threads at once.
#include <mutex>

#include "callbacks.h"
#include "denormal_guard.h"
#include "editor_attach.h"
#include "framework/vst_plug_host.h"
#include "tonequiver.h"
#include "vst2/abi.h"

#if defined(_WIN32)
#define TONEQUIVER_EXPORT extern "C" __declspec(dllexport)
#else
#define TONEQUIVER_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

std::mutex& constructionLock() {
  static std::mutex lock;
  return lock;
}

// Host thread: setup only, allocates.
vst2::Effect* createEffect(vst2::HostCallback host) {
  const tonequiver::HostCallFpState fpState;
  try {
    std::lock_guard lock(constructionLock());
    const iplug::PlugHost plugHost{host};
    auto* plug = new tonequiver::Tonequiver(&plugHost);
#if defined(TONEQUIVER_EDITOR)
    vst2glue::attachEditor(*plug);
#endif
    vst2::Effect* effect = plug->effect();
    vst2glue::installCallbacks(*effect);
    if (effect->numPrograms < 1) effect->numPrograms = 1;
    return effect;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

TONEQUIVER_EXPORT vst2::Effect* VST2_CALL VSTPluginMain(vst2::HostCallback host) {
  return createEffect(host);
}

// Older hosts look for `main`. A C++ function cannot carry that name, so this
// one takes it through its assembler name. On Windows the module definition
// file exports VSTPluginMain a second time as `main` instead.
#if !defined(_WIN32)
TONEQUIVER_EXPORT vst2::Effect* VST2_CALL legacyMain(vst2::HostCallback host) __asm__("main");
extern "C" vst2::Effect* VST2_CALL legacyMain(vst2::HostCallback host) {
  return createEffect(host);
}
#endif
