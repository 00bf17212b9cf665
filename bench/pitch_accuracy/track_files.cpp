/*
 * Loads tracks in file order and finds frames by binary search, so a file must list its frames by
 * ascending time.
 */
#include "track_files.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace tonequiver::accuracy {

Track readTrack(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read the pitch track " + path);
  Track track;
  // Reading ends at the first pair that does not parse; the frames before it are kept.
  TrackFrame frame;
  while (in >> frame.seconds >> frame.hz) track.push_back(frame);
  return track;
}

TrackFrame frameNear(const Track& track, double seconds, double tolerance) {
  const auto later =
      std::lower_bound(track.begin(), track.end(), seconds,
                       [](const TrackFrame& frame, double t) { return frame.seconds < t; });
  const TrackFrame* best = nullptr;
  if (later != track.end()) best = &*later;
  if (later != track.begin()) {
    const TrackFrame& earlier = *(later - 1);
    // On a tie the later frame wins: 0.5 between frames at 0.25 and 0.75 gives 0.75.
    if (best == nullptr || seconds - earlier.seconds < best->seconds - seconds) best = &earlier;
  }
  if (best == nullptr || std::fabs(best->seconds - seconds) > tolerance) return {seconds, 0.0};
  return *best;
}

double centsBetween(double a, double b) {
  return 1200.0 * std::log2(b / a);
}

}  // namespace tonequiver::accuracy
