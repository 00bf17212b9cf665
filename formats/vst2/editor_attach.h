// Gives a Tonequiver instance its own editor window, where the module is
// built with one (Linux, X11); elsewhere hosts show their generic editor.
#pragma once

#include "iplug_vst.h"

namespace vst2glue {

// Host thread, setup only: allocates the editor (its window opens later).
// A module whose product is not Tonequiver keeps the host's generic editor.
void attachEditor(iplug::IPlugVST& vst);

}  // namespace vst2glue
