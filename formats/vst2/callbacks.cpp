#include "callbacks.h"

#include "denormal_guard.h"
#include "iplug_vst.h"

// Every callback computes in the plug-in's own floating-point state, whatever
// the host left (see denormal_guard.h), and gives the host's back on return.
namespace vst2glue {

namespace {

using tonequiver::HostCallFpState;

iplug::IPlugVST* instanceOf(vst2::Effect* effect) {
  if (effect == nullptr || effect->magic != vst2::kEffectMagic) return nullptr;
  return static_cast<iplug::IPlugVST*>(effect->object);
}

}  // namespace

// Any host thread.
intptr_t VST2_CALL dispatcher(vst2::Effect* effect, int32_t opcode, int32_t index, intptr_t value,
                              void* ptr, float opt) {
  const HostCallFpState fpState;
  try {
    iplug::IPlugVST* plug = instanceOf(effect);
    if (plug == nullptr) return 0;
    if (opcode == vst2::effClose) {
      // The host makes no other call on this instance from now on.
      effect->object = nullptr;
      delete plug;
      return 0;
    }
    return plug->dispatch(opcode, index, value, ptr, opt);
  } catch (...) {
    return 0;
  }
}

// Audio thread.
void VST2_CALL processAccumulating(vst2::Effect* effect, float** inputs, float** outputs,
                                   int32_t frames) {
  const HostCallFpState fpState;
  try {
    if (iplug::IPlugVST* plug = instanceOf(effect))
      plug->processFloat(inputs, outputs, frames, true);
  } catch (...) {
  }
}

// Audio thread.
void VST2_CALL processReplacing(vst2::Effect* effect, float** inputs, float** outputs,
                                int32_t frames) {
  const HostCallFpState fpState;
  try {
    if (iplug::IPlugVST* plug = instanceOf(effect)) {
      plug->processFloat(inputs, outputs, frames, false);
    }
  } catch (...) {
  }
}

// Audio thread.
void VST2_CALL processDoubleReplacing(vst2::Effect* effect, double** inputs, double** outputs,
                                      int32_t frames) {
  const HostCallFpState fpState;
  try {
    if (iplug::IPlugVST* plug = instanceOf(effect)) plug->processDouble(inputs, outputs, frames);
  } catch (...) {
  }
}

// Any host thread.
void VST2_CALL setParameter(vst2::Effect* effect, int32_t index, float position) {
  const HostCallFpState fpState;
  try {
    if (iplug::IPlugVST* plug = instanceOf(effect)) plug->setParameterFromHost(index, position);
  } catch (...) {
  }
}

// Any host thread.
float VST2_CALL getParameter(vst2::Effect* effect, int32_t index) {
  const HostCallFpState fpState;
  try {
    if (iplug::IPlugVST* plug = instanceOf(effect)) return plug->parameterForHost(index);
  } catch (...) {
  }
  return 0.0f;
}

void installCallbacks(vst2::Effect& effect) {
  effect.dispatcher = dispatcher;
  effect.process = processAccumulating;
  effect.setParameter = setParameter;
  effect.getParameter = getParameter;
  effect.processReplacing = processReplacing;
  effect.processDoubleReplacing = processDoubleReplacing;
}

}  // namespace vst2glue
