// Judges the plug-in's output against what it heard: once the last bad input
// sample (non-finite or beyond full scale) is one second past, every output
// sample is finite and within 8 times (18 dB) the recent input peak.
#pragma once

#include <cstdint>
#include <vector>

namespace fuzz {

enum class LevelChecks { on, report, off };

struct LevelFinding {
  uint64_t count = 0;
  double worstRatio = 0.0;  // output over the recent input peak; infinite when not finite
  uint64_t episode = 0;     // where the worst (or first non-finite) sample came
  double worstOutput = 0.0;
  double worstPeak = 0.0;
};

class OutputJudge {
 public:
  // Samples within this factor of the recent input peak pass.
  static constexpr double kLevelFactor = 8.0;
  // Output at or below this level passes whatever the input (silence after
  // silence may leave rounding residue).
  static constexpr double kLevelFloor = 1e-5;
  static constexpr double kBadInputHold = 1.0;  // seconds

  explicit OutputJudge(LevelChecks mode);

  // The host's rate; the level checks apply from 8 to 384 kHz only.
  void setRate(double rate);
  // The next input sample the engine hears, then its output sample.
  void input(double sample);
  // False (with `why` set) when the check fails in the "on" mode.
  bool output(double sample, const char*& why);

  double recentInputPeak() const { return recentPeak(); }
  double secondsSinceBadInput() const {
    return everBad_ ? static_cast<double>(sinceBad_) / rate_ : -1.0;
  }
  const LevelFinding& nonFinite() const { return nonFinite_; }
  const LevelFinding& overLevel() const { return overLevel_; }

 private:
  double recentPeak() const;

  LevelChecks mode_;
  bool checkable_ = true;
  double rate_ = 44100.0;
  uint64_t sinceBad_ = 0;  // samples since the last bad input sample
  bool everBad_ = false;
  // Maxima of whole chunks of input, newest last, covering the recent window.
  static constexpr std::size_t kChunk = 256;
  std::vector<double> chunkPeaks_;
  std::size_t chunkFill_ = 0;
  double chunkPeak_ = 0.0;
  double windowPeak_ = 0.0;
  LevelFinding nonFinite_;
  LevelFinding overLevel_;
};

}  // namespace fuzz
