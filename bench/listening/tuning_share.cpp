/*
 * Runs aubio's pitch tracker over the signal hop by hop and counts how many voiced frames land
 * near a note. Each pitch is folded to its distance from the nearest semitone, so the size of the
 * interval sung does not matter, only the offset.
 */
#include "tuning_share.h"

#include <aubio/aubio.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace tonequiver::listening {
namespace {

constexpr double kSilenceDb = -50.0;
constexpr double kYinTolerance = 0.85;
constexpr double kLowestVoiceHz = 50.0;
constexpr double kHighestVoiceHz = 2000.0;
constexpr double kInTuneCents = 15.0;

struct PitchDeleter {
  void operator()(aubio_pitch_t* p) const { del_aubio_pitch(p); }
};
struct VectorDeleter {
  void operator()(fvec_t* v) const { del_fvec(v); }
};

double centsFromNearestNote(double hz) {
  const double cents = 1200.0 * std::log2(hz / 440.0);
  // Removes whole semitones, leaving -50 to 50: 470 Hz is about 114.2 cents above 440 Hz, so 14.2
  // remain and the frame counts as in tune.
  return cents - 100.0 * std::round(cents / 100.0);
}

}  // namespace

TuningShare tuningShare(const std::vector<double>& signal, int rate) {
  // The same hop as the effect's own analysis: 512 below 88.2 kHz, 1024 from there.
  const uint_t hop = rate < 88200 ? 512 : 1024;
  const uint_t window = 4 * hop;
  std::unique_ptr<aubio_pitch_t, PitchDeleter> tracker(
      new_aubio_pitch("yinfft", window, hop, static_cast<uint_t>(rate)));
  std::unique_ptr<fvec_t, VectorDeleter> in(new_fvec(hop)), out(new_fvec(1));
  if (!tracker || !in || !out) throw std::runtime_error("aubio: cannot create the pitch tracker");
  aubio_pitch_set_unit(tracker.get(), "Hz");
  aubio_pitch_set_silence(tracker.get(), static_cast<smpl_t>(kSilenceDb));
  aubio_pitch_set_tolerance(tracker.get(), static_cast<smpl_t>(kYinTolerance));

  TuningShare result;
  int inTune = 0;
  // Hops go in order because the tracker's window spans four of them; a tail shorter than a hop is
  // dropped.
  for (size_t start = 0; start + hop <= signal.size(); start += hop) {
    for (uint_t i = 0; i < hop; ++i) in->data[i] = static_cast<smpl_t>(signal[start + i]);
    aubio_pitch_do(tracker.get(), in.get(), out.get());
    const double hz = out->data[0];
    // aubio reports 0 Hz when it finds no pitch, so this also keeps zero out of the logarithm.
    if (hz < kLowestVoiceHz || hz > kHighestVoiceHz) continue;
    ++result.voicedFrames;
    if (std::abs(centsFromNearestNote(hz)) <= kInTuneCents) ++inTune;
  }
  // Without voiced frames the share stays 0 instead of becoming 0 / 0.
  if (result.voicedFrames > 0)
    result.shareWithin15Cents = static_cast<double>(inTune) / result.voicedFrames;
  return result;
}

}  // namespace tonequiver::listening
