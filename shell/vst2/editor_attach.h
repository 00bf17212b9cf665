// Gives a Tonequiver instance its own editor window, where the module is
// built with one (Linux, X11); elsewhere hosts show their generic editor.
#pragma once

#include "tonequiver.h"

namespace vst2glue {

// Host thread, setup only: allocates the editor (its window opens later).
void attachEditor(tonequiver::Tonequiver& plug);

}  // namespace vst2glue
