// Pitch detection's frame and autocorrelation in their plain form, the one
// detectPitch is held to bit for bit (docs/processing.md, "Pitch detection").
#pragma once

#include "correction_engine.h"

namespace tonequiver {

// detectPitch with the plain formulation of its autocorrelation: the frame
// copied sample by sample, both transforms always run, the spectrum, the
// normalisation and the energy prefix one element at a time; then the
// engine's own search (choosePitch).
void detectPitchPlainly(CorrectionEngine& engine);

}  // namespace tonequiver
