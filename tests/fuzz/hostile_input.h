// Input signals a host may feed, from a voice-like tone to random float bits.
// A source runs on across blocks and switches to another kind now and then.
#pragma once

#include <cstdint>
#include <random>

namespace fuzz {

enum class InputKind {
  silence,
  voice,       // a harmonic tone with a slow vibrato, below full scale
  sine,        // a pure tone anywhere up to Nyquist
  noise,       // full-scale white noise
  nyquist,     // full-scale alternating samples
  burst,       // full-scale random ±1 samples for a short while, then silence
  dc,          // a constant within ±1
  glitch,      // a voice with a single huge or non-finite sample now and then
  hugeValues,  // finite values far beyond full scale
  randomBits,  // every sample a random bit pattern: NaN, infinities, denormals
  count
};

const char* inputKindName(InputKind kind);

class HostileInput {
 public:
  explicit HostileInput(uint64_t seed) : random_(seed) {}

  void choose(InputKind kind, double rate);
  InputKind kind() const { return kind_; }
  double frequency() const { return frequency_; }
  double amplitude() const { return amplitude_; }
  // The next sample of the running signal.
  double next();

 private:
  std::mt19937_64 random_;
  InputKind kind_ = InputKind::silence;
  double rate_ = 44100.0;
  double phase_ = 0.0;
  double frequency_ = 220.0;
  double amplitude_ = 0.4;
  double vibratoPhase_ = 0.0;
  int64_t remaining_ = 0;  // samples left in a burst, or until the next glitch
};

}  // namespace fuzz
