// How well a voice sits on the chromatic scale, measured by an independent
// pitch tracker (aubio's yinfft): the share of voiced frames whose pitch lies
// within 15 cents of an equal-tempered note of A = 440 Hz.
#pragma once

#include <vector>

namespace tonequiver::listening {

struct TuningShare {
  int voicedFrames = 0;
  double shareWithin15Cents = 0.0;
};

TuningShare tuningShare(const std::vector<double>& signal, int rate);

}  // namespace tonequiver::listening
