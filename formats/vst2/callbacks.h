// The C callbacks installed in the effect record. Each one finds the instance
// through the record, checks it, and forwards to IPlugVST; an unknown record
// or an exception answers 0, so nothing unexpected reaches the host.
#pragma once

#include "vst2/abi.h"

namespace vst2glue {

// Host thread, setup only: puts these callbacks into a new effect record.
void installCallbacks(vst2::Effect& effect);

intptr_t VST2_CALL dispatcher(vst2::Effect* effect, int32_t opcode, int32_t index, intptr_t value,
                              void* ptr, float opt);
void VST2_CALL processAccumulating(vst2::Effect* effect, float** inputs, float** outputs,
                                   int32_t frames);
void VST2_CALL processReplacing(vst2::Effect* effect, float** inputs, float** outputs,
                                int32_t frames);
void VST2_CALL processDoubleReplacing(vst2::Effect* effect, double** inputs, double** outputs,
                                      int32_t frames);
void VST2_CALL setParameter(vst2::Effect* effect, int32_t index, float position);
float VST2_CALL getParameter(vst2::Effect* effect, int32_t index);

}  // namespace vst2glue
