// What a plug-in format knows of its host when it makes an instance. Formats
// whose hosts tell the sample rate only later (VST 2.4) leave it at 0, and the
// instance starts at the framework's initial rate.
#pragma once

namespace iplug {

struct PlugHost {
  double sampleRate = 0.0;
};

}  // namespace iplug
