// What the product class decided at one analysis hop, as the command reports
// and plots it.
#pragma once

namespace tonequiver::cli {

struct HopReport {
  double seconds;  // input time at which the hop ran
  float inPitch;   // detected (or held) pitch, semitones relative to refA
  float confidence;
  bool voiced;     // the detection was accepted
  float outPitch;  // target pitch, semitones relative to refA
  float refA;      // Hz
};

}  // namespace tonequiver::cli
