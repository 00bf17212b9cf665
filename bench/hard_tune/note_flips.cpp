#include "note_flips.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tonequiver::hard_tune {
namespace {

constexpr size_t kMedianFrames = 8;
// A note counts once the output holds it this many frames (35 ms at a hop of
// 512 samples): a tracker's single-frame slips are not flips.
constexpr size_t kHeldFrames = 3;
constexpr double kInputMoveCents = 75.0;

double centsOf(double hz) {
  return 1200.0 * std::log2(hz / 440.0);
}

long nearestNote(double cents) {
  return std::lround(cents / 100.0);
}

// Median of the voiced input frames in [from, to), in cents; NAN when none.
double medianCents(const std::vector<double>& hz, size_t from, size_t to) {
  std::vector<double> cents;
  for (size_t i = from; i < to && i < hz.size(); ++i) {
    if (hz[i] > 0.0) cents.push_back(centsOf(hz[i]));
  }
  if (cents.empty()) return NAN;
  std::nth_element(cents.begin(), cents.begin() + static_cast<long>(cents.size() / 2), cents.end());
  return cents[cents.size() / 2];
}

bool isSemitoneFlip(long from, long to) {
  const long step = std::labs(to - from);
  return step == 1 || step == 2;
}

}  // namespace

NoteSteadiness noteSteadiness(const std::vector<double>& inputHz,
                              const std::vector<double>& outputHz, double hopSeconds) {
  const size_t frames = std::min(inputHz.size(), outputHz.size());
  NoteSteadiness result;
  int voiced = 0, within10 = 0, within25 = 0, outputOnly = 0, inputFlips = 0;
  // The output's last held note (a run of at least kHeldFrames frames) and
  // the frame where the current run started; runs broken by an unvoiced
  // frame start afresh.
  long heldOut = 0, runNote = 0, lastIn = 0;
  bool held = false, lastVoiced = false;
  size_t runStart = 0;
  for (size_t i = 0; i < frames; ++i) {
    if (inputHz[i] <= 0.0 || outputHz[i] <= 0.0) {
      lastVoiced = false;
      held = false;
      continue;
    }
    ++voiced;
    const double outCents = centsOf(outputHz[i]);
    const long outNote = nearestNote(outCents);
    const long inNote = nearestNote(centsOf(inputHz[i]));
    const double offNote = std::fabs(outCents - 100.0 * static_cast<double>(outNote));
    if (offNote <= 10.0) ++within10;
    if (offNote <= 25.0) ++within25;
    if (lastVoiced && isSemitoneFlip(lastIn, inNote)) ++inputFlips;
    if (!lastVoiced || outNote != runNote) {
      runNote = outNote;
      runStart = i;
    }
    if (i + 1 - runStart == kHeldFrames) {
      // A new note held long enough: a flip when it replaces a held one
      // while the input stays where it was.
      if (held && isSemitoneFlip(heldOut, runNote)) {
        const double before = medianCents(
            inputHz, runStart >= kMedianFrames ? runStart - kMedianFrames : 0, runStart);
        const double after = medianCents(inputHz, runStart, runStart + kMedianFrames);
        if (!std::isnan(before) && !std::isnan(after) &&
            std::fabs(after - before) < kInputMoveCents) {
          ++outputOnly;
        }
      }
      heldOut = runNote;
      held = true;
    }
    lastIn = inNote;
    lastVoiced = true;
  }
  result.voicedSeconds = voiced * hopSeconds;
  if (voiced > 0) {
    const double minutes = result.voicedSeconds / 60.0;
    result.outputOnlyFlipsPerMinute = outputOnly / minutes;
    result.inputFlipsPerMinute = inputFlips / minutes;
    result.shareWithin10Cents = static_cast<double>(within10) / voiced;
    result.shareWithin25Cents = static_cast<double>(within25) / voiced;
  }
  return result;
}

}  // namespace tonequiver::hard_tune
