#include "aubio_tracker.h"

#include <aubio/aubio.h>

#include <cstdio>

#include "cli_error.h"

namespace tonequiver::cli {
namespace {

// Two periods of a 43 Hz voice fit the window at 44.1 and 48 kHz; the hop is
// the plug-in's own analysis hop at every rate, so both witnesses see the
// same time grid.
unsigned windowFor(double sampleRate) {
  return sampleRate < 88200.0 ? 2048u : sampleRate < 176400.0 ? 4096u : 8192u;
}

// Below this level a window counts as silence.
constexpr smpl_t kSilenceDb = -50.0f;
// yin's threshold on its normalised difference function: lower is stricter.
constexpr smpl_t kTolerance = 0.15f;
// A window is voiced only when yin is this sure of its period (one minus the
// dip of its difference function); breath and consonants stay below it.
constexpr double kMinConfidence = 0.85;
// The range of a singing voice; readings outside it are detector errors.
constexpr double kLowestHz = 40.0;
constexpr double kHighestHz = 2000.0;

}  // namespace

struct AubioTracker::Detector {
  aubio_pitch_t* pitch = nullptr;
  fvec_t* hop = nullptr;
  fvec_t* result = nullptr;
  unsigned filled = 0;
  long long hopsDone = 0;

  ~Detector() {
    if (pitch != nullptr) del_aubio_pitch(pitch);
    if (hop != nullptr) del_fvec(hop);
    if (result != nullptr) del_fvec(result);
  }
};

// Setup only: allocates.
AubioTracker::AubioTracker(double sampleRate)
    : detector_(std::make_unique<Detector>()),
      sampleRate_(sampleRate),
      window_(windowFor(sampleRate)),
      hop_(window_ / 4) {
  Detector& d = *detector_;
  // "yinfast" is yin computed through the FFT: the same readings, and a
  // confidence that yinfft does not give.
  d.pitch = new_aubio_pitch("yinfast", window_, hop_, static_cast<uint_t>(sampleRate));
  d.hop = new_fvec(hop_);
  d.result = new_fvec(1);
  if (d.pitch == nullptr || d.hop == nullptr || d.result == nullptr) {
    throw RuntimeError("aubio cannot measure pitch at " + std::to_string(sampleRate) + " Hz");
  }
  aubio_pitch_set_unit(d.pitch, "Hz");
  aubio_pitch_set_silence(d.pitch, kSilenceDb);
  aubio_pitch_set_tolerance(d.pitch, kTolerance);
}

AubioTracker::~AubioTracker() = default;

void AubioTracker::process(const double* samples, size_t frames) {
  Detector& d = *detector_;
  for (size_t i = 0; i < frames; ++i) {
    d.hop->data[d.filled++] = static_cast<smpl_t>(samples[i]);
    if (d.filled < hop_) continue;
    d.filled = 0;
    aubio_pitch_do(d.pitch, d.hop, d.result);
    ++d.hopsDone;
    const double hz = static_cast<double>(d.result->data[0]);
    const double confidence = static_cast<double>(aubio_pitch_get_confidence(d.pitch));
    const bool voiced = confidence >= kMinConfidence && hz >= kLowestHz && hz <= kHighestHz;
    // The window ends with the hop just read.
    const double end = static_cast<double>(d.hopsDone * hop_);
    measurements_.push_back(
        {(end - static_cast<double>(window_) / 2.0) / sampleRate_, voiced ? hz : 0.0});
  }
}

double AubioTracker::hopSeconds() const {
  return static_cast<double>(hop_) / sampleRate_;
}

std::string AubioTracker::description() const {
  char text[160];
  std::snprintf(text, sizeof text,
                "aubio %s yin (window %u, hop %u, tolerance %.2f, silence %.0f dB, "
                "confidence >= %.2f)",
                TONEQUIVER_AUBIO_VERSION, window_, hop_, static_cast<double>(kTolerance),
                static_cast<double>(kSilenceDb), kMinConfidence);
  return text;
}

}  // namespace tonequiver::cli
