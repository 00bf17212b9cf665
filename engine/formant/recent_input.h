// The input's recent peaks, as the synthesis guards measure against them
// (synthesis_guards.cpp): tracked at every sample whether formant correction
// is on or off, and the bound they set on a shifted sample while it is off.
// Written inline so that the driver's per-sample loop carries them without a
// call.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "correction_engine.h"
#include "level_namespace.h"

namespace tonequiver {
TONEQUIVER_OPEN_LEVEL_NAMESPACE

// A corrected or shifted sample may reach this many times the input's recent
// peak.
inline constexpr double kRecentPeakRatio = 8.0;

// Audio thread, instance lock held: once per sample, with the sample the
// driver stores in inBuf, whether formant correction is on or off, so that
// the guards know the input the moment the correction is switched on again.
inline void trackRecentPeaks(CorrectionEngine& e, float inSample) {
  // The driver hands finite samples only; their difference may pass FLT_MAX.
  const double difference =
      static_cast<double>(inSample) - static_cast<double>(e.guards.dryPrevious);
  e.guards.dryPrevious = inSample;
  e.guards.recentInputPeak.push(std::fabs(inSample));
  e.guards.recentDifferencePeak.push(
      static_cast<float>(std::min(std::fabs(difference), static_cast<double>(FLT_MAX))));
}

// Audio thread, instance lock held, formant correction off: the shifted
// sample, or 0 where it passes kRecentPeakRatio times the input's recent peak.
// The shifted sample replays the whitened buffer, which may still hold what
// the analysis made of a glitch before the correction was switched off (or of
// the jump from the last sample it saw before a glitch); nothing of the raw
// voice's grains comes near that bound.
inline float boundByRecentPeak(const CorrectionEngine& e, float shiftedSample) {
  const double bound = kRecentPeakRatio * static_cast<double>(e.guards.recentInputPeak.value());
  return std::fabs(static_cast<double>(shiftedSample)) > bound ? 0.0f : shiftedSample;
}

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
