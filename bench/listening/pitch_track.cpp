/*
 * Feeds the signal to aubio in consecutive hops and turns each answer outside the voice range into
 * 0 instead of dropping it, so entry i of the track always belongs to the hop that starts at
 * sample i * hop.
 */
#include "pitch_track.h"

#include <aubio/aubio.h>

#include <memory>
#include <stdexcept>

namespace tonequiver::listening {
namespace {

constexpr double kSilenceDb = -50.0;
constexpr double kYinTolerance = 0.85;
constexpr double kLowestVoiceHz = 50.0;
constexpr double kHighestVoiceHz = 2000.0;

struct PitchDeleter {
  void operator()(aubio_pitch_t* p) const { del_aubio_pitch(p); }
};
struct VectorDeleter {
  void operator()(fvec_t* v) const { del_fvec(v); }
};

}  // namespace

int pitchTrackHop(int rate) {
  // Doubling the hop with the rate keeps its duration: 512 samples at 44100 Hz, 1024 at 88200 Hz
  // and 2048 at 176400 Hz all last 11.6 ms.
  return rate < 88200 ? 512 : rate < 176400 ? 1024 : 2048;
}

std::vector<double> pitchTrack(const std::vector<double>& signal, int rate) {
  const auto hop = static_cast<uint_t>(pitchTrackHop(rate));
  const uint_t window = 4 * hop;
  std::unique_ptr<aubio_pitch_t, PitchDeleter> tracker(
      new_aubio_pitch("yinfft", window, hop, static_cast<uint_t>(rate)));
  std::unique_ptr<fvec_t, VectorDeleter> in(new_fvec(hop)), out(new_fvec(1));
  if (!tracker || !in || !out) throw std::runtime_error("aubio: cannot create the pitch tracker");
  aubio_pitch_set_unit(tracker.get(), "Hz");
  aubio_pitch_set_silence(tracker.get(), static_cast<smpl_t>(kSilenceDb));
  aubio_pitch_set_tolerance(tracker.get(), static_cast<smpl_t>(kYinTolerance));

  std::vector<double> track;
  // A tail shorter than one hop gets no value: at 44100 Hz, 1300 samples give two values and 500
  // give an empty track.
  for (size_t start = 0; start + hop <= signal.size(); start += hop) {
    for (uint_t i = 0; i < hop; ++i) in->data[i] = static_cast<smpl_t>(signal[start + i]);
    aubio_pitch_do(tracker.get(), in.get(), out.get());
    const double hz = out->data[0];
    track.push_back(hz < kLowestVoiceHz || hz > kHighestVoiceHz ? 0.0 : hz);
  }
  return track;
}

}  // namespace tonequiver::listening
