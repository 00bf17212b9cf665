// The pitch shifter's step at every sample (pitch_shifter.cpp holds the
// grains' capture and emission): the two phase accumulators advance, and a
// cycle completed on either side captures or emits a grain. The step is
// inline, so that the driver's per-sample loop carries the phases and the
// grain length without a call; the two events, once per period each, are
// calls.
#pragma once

#include <algorithm>
#include <cstdint>

#include "correction_engine.h"
#include "level_namespace.h"

namespace tonequiver {
TONEQUIVER_OPEN_LEVEL_NAMESPACE

// Audio thread, instance lock held: the whitened history into grainBuf.
void captureGrain(CorrectionEngine& engine);
// Audio thread, instance lock held: the captured grain, read at the speed
// phaseIncRatio over grainSize samples, added to outBuf.
void emitGrain(CorrectionEngine& engine);

// Audio thread, instance lock held: every sample, after the analysis hop and
// before the driver reads outBuf[outRead].
inline void shiftPitch(CorrectionEngine& engine) {
  engine.shifter.inPhase += engine.inPhaseInc;
  engine.shifter.outPhase += engine.outPhaseInc;

  if (engine.shifter.inPhase >= 1.0) {
    engine.shifter.inPhase -= 1.0;
    captureGrain(engine);
  }

  // After the capture, so that a grain captured in this sample is the one heard.
  if (engine.shifter.outPhase >= 1.0) {
    // Two output periods of input, at most the whole buffer.
    engine.shifter.grainSize = std::min(engine.shifter.grainSize << 1, engine.bufSize);
    engine.shifter.outPhase -= 1.0;
    emitGrain(engine);
    engine.shifter.grainSize = 0;
  }

  ++engine.shifter.grainSize;
}

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
