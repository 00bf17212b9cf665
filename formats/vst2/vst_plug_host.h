// The host connection a VST 2.4 entry point receives, handed through the
// product class to the framework without the product seeing its type.
#pragma once

#include "vst2/abi.h"

namespace iplug {

struct PlugHost {
  vst2::HostCallback callback = nullptr;
};

}  // namespace iplug
