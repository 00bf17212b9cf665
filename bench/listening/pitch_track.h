// The pitch of a voice frame by frame, by an independent tracker (aubio's
// yinfft), with the same hop as the effect's own analysis.
#pragma once

#include <vector>

namespace tonequiver::listening {

// The hop of the track: 512 samples below 88.2 kHz, 1024 below 176.4 kHz,
// 2048 from there.
int pitchTrackHop(int rate);

// One value per hop: the pitch in Hz, or 0 where the frame is silent (below
// -50 dBFS) or unvoiced (outside 50 ... 2000 Hz).
std::vector<double> pitchTrack(const std::vector<double>& signal, int rate);

}  // namespace tonequiver::listening
