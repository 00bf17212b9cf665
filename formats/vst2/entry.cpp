// The module's two exported entry points. Both make one instance of the
// product for the calling host and hand back its effect record; construction is
// serialised across the whole process because hosts may load instances from
// several threads at once.
#include <memory>
#include <mutex>

#include "callbacks.h"
#include "denormal_guard.h"
#include "editor_attach.h"
#include "iplug_vst.h"
#include "make_plug.h"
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
    // A VST 2.4 host tells the sample rate only after loading.
    auto plug = std::make_unique<iplug::IPlugVST>(host, iplug::makePlug(iplug::PlugHost{}));
#if defined(TONEQUIVER_EDITOR)
    vst2glue::attachEditor(*plug);
#endif
    vst2::Effect* effect = plug->effect();
    vst2glue::installCallbacks(*effect);
    if (effect->numPrograms < 1) effect->numPrograms = 1;
    // The effect record owns the instance from now on; effClose deletes it.
    plug.release();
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
