// The pitch-accuracy figures of one clip, from pitch tracks (track_files.h).
//   pitch_compare detector REF.txt SECOND.txt ENGINE.txt
//     The engine's detector against an independent tracker (REF, praat) on the
//     same input. A hop is judged where both the engine and REF are voiced and
//     a second tracker (SECOND, aubio) agrees with REF within 100 cents, so
//     that REF's own octave errors are set aside. Prints: judged hops, the
//     share more than 150 cents off (gross errors), the shares within 10 and
//     25 cents, the share of hops the engine voices where both trackers hear
//     no voice (invented pitches), and the share of REF-voiced hops the engine
//     voices.
//   pitch_compare tuned OUT.txt
//     How a corrected output sits on the chromatic scale (A = 440 Hz), from
//     REF's track of the output, its first and last 10 % of voiced frames left
//     out (onsets and fades): voiced frames, shares within 10 and 25 cents of
//     the nearest note, the median offset from it in cents (signed), and the
//     wobble, the rms of the offset about that median.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "track_files.h"

namespace {

using namespace tonequiver::accuracy;

// Frames of two tracks are paired when their centres lie this close.
constexpr double kPairingSeconds = 0.006;

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  const size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<long>(middle), values.end());
  return values[middle];
}

double share(int count, int of) {
  return of > 0 ? static_cast<double>(count) / of : 0.0;
}

void compareDetector(const Track& reference, const Track& second, const Track& engine) {
  int judged = 0, gross = 0, within10 = 0, within25 = 0;
  int silentForBoth = 0, invented = 0, referenceVoiced = 0, engineAlsoVoiced = 0;
  for (const TrackFrame& hop : engine) {
    const TrackFrame ref = frameNear(reference, hop.seconds, kPairingSeconds);
    const TrackFrame other = frameNear(second, hop.seconds, 2.0 * kPairingSeconds);
    if (ref.hz <= 0.0 && other.hz <= 0.0) {
      ++silentForBoth;
      if (hop.hz > 0.0) ++invented;
      continue;
    }
    if (ref.hz <= 0.0) continue;
    ++referenceVoiced;
    if (hop.hz <= 0.0) continue;
    ++engineAlsoVoiced;
    if (other.hz <= 0.0 || std::fabs(centsBetween(ref.hz, other.hz)) > 100.0) continue;
    ++judged;
    const double off = std::fabs(centsBetween(ref.hz, hop.hz));
    if (off > 150.0) ++gross;
    if (off <= 10.0) ++within10;
    if (off <= 25.0) ++within25;
  }
  std::printf("%d\t%.4f\t%.3f\t%.3f\t%.4f\t%.3f\n", judged, share(gross, judged),
              share(within10, judged), share(within25, judged), share(invented, silentForBoth),
              share(engineAlsoVoiced, referenceVoiced));
}

double offsetFromNearestNote(double hz) {
  const double cents = 1200.0 * std::log2(hz / 440.0);
  return cents - 100.0 * std::round(cents / 100.0);
}

void measureTuned(const Track& output) {
  std::vector<double> offsets;
  for (const TrackFrame& frame : output) {
    if (frame.hz > 0.0) offsets.push_back(offsetFromNearestNote(frame.hz));
  }
  const size_t margin = offsets.size() / 10;
  offsets = std::vector<double>(offsets.begin() + static_cast<long>(margin),
                                offsets.end() - static_cast<long>(margin));
  int within10 = 0, within25 = 0;
  for (const double off : offsets) {
    if (std::fabs(off) <= 10.0) ++within10;
    if (std::fabs(off) <= 25.0) ++within25;
  }
  const double centre = median(offsets);
  double squares = 0.0;
  for (const double off : offsets) squares += (off - centre) * (off - centre);
  const auto frames = static_cast<int>(offsets.size());
  const double wobble = frames > 0 ? std::sqrt(squares / frames) : 0.0;
  std::printf("%d\t%.3f\t%.3f\t%.2f\t%.2f\n", frames, share(within10, frames),
              share(within25, frames), centre, wobble);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 5 && std::strcmp(argv[1], "detector") == 0) {
      compareDetector(readTrack(argv[2]), readTrack(argv[3]), readTrack(argv[4]));
      return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "tuned") == 0) {
      measureTuned(readTrack(argv[2]));
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pitch_compare: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr,
               "usage: pitch_compare detector REF.txt SECOND.txt ENGINE.txt\n"
               "       pitch_compare tuned OUT.txt\n");
  return 2;
}
