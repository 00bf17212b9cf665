// The 27 host-visible parameters: names, ranges, steps, units and display
// texts. Hosts store the parameters' normalised positions, so this table is
// also the format of every saved setting: change it only with great care.
#include "tonequiver.h"

namespace tonequiver {

namespace {

constexpr const char* kNoteNames[12] = {"A",  "Bb", "B", "C",  "Db", "D",
                                        "Eb", "E",  "F", "Gb", "G",  "Ab"};

}  // namespace

// Setup only: allocates the parameters' texts.
void Tonequiver::defineParameters() {
  paramAt(kParamRefA)->defineContinuous("Concert A ref", 440.0, 430.0, 450.0, 0.1, "Hz");
  paramAt(kParamFixedPitch)->defineContinuous("Fixed pitch", 0.0, -36.0, 36.0, 0.01, "semitones");
  paramAt(kParamPull)->defineContinuous("Pull to fixed pitch", 0.0, 0.0, 1.0, 0.01, "");
  for (int32_t note = 0; note < 12; ++note) {
    paramAt(kParamNoteA + note)->defineEnumerated(kNoteNames[note], 1, 3);
  }
  paramAt(kParamStrength)->defineContinuous("Correction strength", 0.0, 0.0, 1.0, 0.01, "");
  paramAt(kParamSmooth)->defineContinuous("Correction smoothness", 0.0, 0.0, 1.0, 0.01, "");
  paramAt(kParamShift)->defineContinuous("Pitch shift", 0.0, -12.0, 12.0, 0.01, "semitones");
  paramAt(kParamRotate)->defineInteger("Output scale rotate", 0, -3, 3, "steps");
  paramAt(kParamLfoDepth)->defineContinuous("LFO depth", 0.0, 0.0, 1.0, 0.01, "");
  paramAt(kParamLfoRate)->defineContinuous("LFO rate", 0.05, 0.01, 10.0, 0.0001, "Hz");
  paramAt(kParamLfoShape)->defineEnumerated("LFO shape", 1, 3);
  paramAt(kParamLfoSymmetry)->defineContinuous("LFO symmetry", 0.0, -1.0, 1.0, 0.01, "");
  paramAt(kParamLfoQuantise)->defineBoolean("LFO quantise", false);
  paramAt(kParamFormantCorrection)->defineBoolean("Formant correction", true);
  paramAt(kParamFormantWarp)->defineContinuous("Formant warp", 0.0, -1.0, 1.0, 0.01, "");
  paramAt(kParamMix)->defineContinuous("Mix", 1.0, 0.0, 1.0, 0.01, "");

  for (int32_t note = 0; note < 12; ++note) {
    iplug::Parameter* param = paramAt(kParamNoteA + note);
    param->addDisplayText(0, "out");
    param->addDisplayText(1, "in");
    param->addDisplayText(2, "snap");
  }
  iplug::Parameter* shape = paramAt(kParamLfoShape);
  shape->addDisplayText(0, "square");
  shape->addDisplayText(1, "sine");
  shape->addDisplayText(2, "triangle");
}

}  // namespace tonequiver
