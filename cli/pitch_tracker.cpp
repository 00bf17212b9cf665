/*
 * Runs the correction engine on pieces of audio that never cross a hop boundary and hands the
 * engine's fields to the sink after each completed hop. The engine must be set up before the
 * parameter defaults are stored in it, as the constructor does. Once recordStages has been called,
 * process also collects the stages of each piece and writes them out interleaved.
 */
#include "pitch_tracker.h"

#include <algorithm>

#include "block_driver.h"
#include "parameter_table.h"

namespace tonequiver::cli {

// Setup only: allocates.
PitchTracker::PitchTracker(double sampleRate, uint32_t maxFrames, HopSink sink)
    : scratch0_(maxFrames),
      scratch1_(maxFrames),
      sink_(std::move(sink)),
      sampleRate_(static_cast<uint32_t>(static_cast<int64_t>(sampleRate))) {
  setupEngine(engine_, sampleRate_);
  for (int i = 0; i < kTonequiverParamCount; ++i) setValue(i, tonequiverParam(i).defaultValue);
}

void PitchTracker::setValue(int index, double value) {
  storeInCache(engine_, index, value);
}

void PitchTracker::process(const double* input, uint32_t frames) {
  const uint32_t hop = hopSize(engine_);
  while (frames > 0) {
    // Samples left until the next hop boundary: with a hop of 256 and inWrite at 600 that is 168.
    // On a boundary it is a whole hop, so the piece is not empty as long as maxFrames was above
    // zero.
    const uint32_t toHop = hop - engine_.inWrite % hop;
    const uint32_t piece = std::min({frames, toHop, static_cast<uint32_t>(scratch0_.size())});
    if (stageWriter_ != nullptr) {
      processBlock(engine_, input, scratch0_.data(), scratch1_.data(), piece, stages_.data());
      writeStages(piece);
    } else {
      processBlock(engine_, input, scratch0_.data(), scratch1_.data(), piece);
    }
    framesDone_ += piece;
    input += piece;
    frames -= piece;
    // A piece that the input's end or the scratch size cut short has not completed a hop, so
    // nothing is reported yet.
    if (piece == toHop && sink_) {
      sink_({static_cast<double>(framesDone_) / static_cast<double>(sampleRate_), engine_.inPitch,
             engine_.confidence, engine_.confidence >= engine_.voicedThreshold, engine_.outPitch,
             engine_.refA});
    }
  }
}

// Setup only: allocates.
void PitchTracker::recordStages(AudioWriter& writer) {
  stages_.resize(scratch0_.size());
  interleaved_.resize(scratch0_.size() * kStageCount);
  // Keeps just a pointer: the writer must outlive later calls of process.
  stageWriter_ = &writer;
}

void PitchTracker::writeStages(uint32_t frames) {
  for (uint32_t i = 0; i < frames; ++i) {
    const StageFrame& stage = stages_[i];
    double* frame = interleaved_.data() + static_cast<size_t>(i) * kStageCount;
    frame[0] = static_cast<double>(stage.input);
    frame[1] = static_cast<double>(stage.whitened);
    frame[2] = static_cast<double>(stage.shifted);
    frame[3] = static_cast<double>(stage.corrected);
    frame[4] = stage.output;
  }
  stageWriter_->write(interleaved_.data(), frames);
}

std::array<int32_t, 12> PitchTracker::noteStates() const {
  std::array<int32_t, 12> states{};
  std::copy(std::begin(engine_.paramNotes), std::end(engine_.paramNotes), states.begin());
  return states;
}

}  // namespace tonequiver::cli
