// The correction engine run directly, beside or instead of the plug-in, to
// see what it decides at every analysis hop: the detected pitch, its
// confidence and the target pitch. Blocks are cut at hop boundaries so the
// fields can be read after each hop; the engine's output does not depend on
// how its input is cut, so this is the plug-in's analysis, hop for hop.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "audio_file.h"
#include "block_driver.h"
#include "correction_engine.h"

namespace tonequiver::cli {

struct HopReport {
  double seconds;  // input time at which the hop ran
  float inPitch;   // detected (or held) pitch, semitones relative to refA
  float confidence;
  bool voiced;     // the detection was accepted
  float outPitch;  // target pitch, semitones relative to refA
  float refA;      // Hz
};

class PitchTracker {
 public:
  using HopSink = std::function<void(const HopReport&)>;

  // Setup only: allocates the engine for `sampleRate` (truncated to whole Hz,
  // as the plug-in does) and a scratch output of `maxFrames`.
  PitchTracker(double sampleRate, uint32_t maxFrames, HopSink sink);

  // Sets a parameter by its real value, converted as the plug-in converts it.
  void setValue(int index, double value);

  void process(const double* input, uint32_t frames);

  // Setup only: allocates. From now on every sample's stages (input,
  // whitened, shifted, corrected, output) go to `writer` as five channels.
  void recordStages(AudioWriter& writer);

  // Stages recorded, in the channel order input, whitened, shifted, corrected, output.
  static constexpr int kStageCount = 5;

  // The note states (-1 out, 0 in, 1 snap) in effect, A first.
  std::array<int32_t, 12> noteStates() const;

 private:
  void writeStages(uint32_t frames);

  CorrectionEngine engine_;
  std::vector<double> scratch0_;
  std::vector<double> scratch1_;
  std::vector<StageFrame> stages_;
  std::vector<double> interleaved_;
  AudioWriter* stageWriter_ = nullptr;
  HopSink sink_;
  int64_t framesDone_ = 0;
  uint32_t sampleRate_;
};

}  // namespace tonequiver::cli
