// The host connection an LV2 entry point receives, handed through the product
// class to the framework without the product seeing its type.
#pragma once

namespace iplug {

struct PlugHost {
  double sampleRate = 0.0;
};

}  // namespace iplug
