/*
 * Counts voiced frames and those near a semitone in one pass over the pitch track; with no voiced
 * frame the share stays 0.
 */
#include "tuning_share.h"

#include <cmath>

#include "pitch_track.h"

namespace tonequiver::listening {
namespace {

constexpr double kInTuneCents = 15.0;

double centsFromNearestNote(double hz) {
  const double cents = 1200.0 * std::log2(hz / 440.0);
  // Leaves a signed offset within 50 cents: 460 Hz is 77 cents above 440 Hz, so it counts as -23
  // from the next semitone.
  return cents - 100.0 * std::round(cents / 100.0);
}

}  // namespace

TuningShare tuningShare(const std::vector<double>& signal, int rate) {
  TuningShare result;
  int inTune = 0;
  for (const double hz : pitchTrack(signal, rate)) {
    if (hz == 0.0) continue;
    ++result.voicedFrames;
    if (std::abs(centsFromNearestNote(hz)) <= kInTuneCents) ++inTune;
  }
  if (result.voicedFrames > 0)
    result.shareWithin15Cents = static_cast<double>(inTune) / result.voicedFrames;
  return result;
}

}  // namespace tonequiver::listening
