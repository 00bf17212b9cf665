// Pitch tracks as the accuracy measures read them: one frame per line, its
// centre in seconds and its pitch in hertz (0 for an unvoiced frame), as the
// praat script writes them and as `detector_track` prints the engine's own.
#pragma once

#include <string>
#include <vector>

namespace tonequiver::accuracy {

struct TrackFrame {
  double seconds = 0.0;
  double hz = 0.0;  // 0: unvoiced
};
using Track = std::vector<TrackFrame>;

// Throws std::runtime_error when the file cannot be read.
Track readTrack(const std::string& path);

// The frame of `track` nearest to `seconds` (an unvoiced frame when the track
// is empty or the nearest frame is further than `tolerance` seconds away).
TrackFrame frameNear(const Track& track, double seconds, double tolerance);

// Cents from a to b; both must be above 0.
double centsBetween(double a, double b);

}  // namespace tonequiver::accuracy
