#include "product_analysis.h"

#include <algorithm>
#include <cstddef>

namespace tonequiver::cli {

// Setup only: allocates.
ProductAnalysis::ProductAnalysis(double sampleRate, int32_t maxFrames,
                                 const PluginParameters& parameters, HopSink sink)
    : input_(static_cast<std::size_t>(maxFrames)),
      output0_(input_.size()),
      output1_(input_.size()),
      sink_(std::move(sink)) {
  // What our host library asks of the loaded plug-in, in its order; the rate
  // reaches the plug-in in single precision.
  product_.open();
  product_.changeSampleRate(static_cast<double>(static_cast<float>(sampleRate)));
  product_.changeBlockSize(maxFrames);
  // The hops do not depend on formant correction (detection and target read
  // the input as it came), so until the stages are asked for this copy runs
  // with it off and skips its cost; the loaded plug-in's setting is kept for
  // the stages.
  formantPosition_ = product_.paramPosition(kParamFormantCorrection);
  product_.setParamPosition(kParamFormantCorrection, 0.0);
  for (int i = 0; i < kParamCount; ++i) {
    if (const std::optional<float> position = parameters.sentPosition(i)) setPosition(i, *position);
  }
  product_.observe(this, false);
}

void ProductAnalysis::setPosition(int index, float position) {
  if (index == kParamFormantCorrection && stageWriter_ == nullptr) {
    formantPosition_ = position;
    return;
  }
  product_.setParamPosition(index, static_cast<double>(position));
}

void ProductAnalysis::sendMidi(const std::vector<vsthost::MidiMessage>& messages) {
  for (const vsthost::MidiMessage& message : messages) {
    product_.handleMidiMessage(message.deltaFrames, message.bytes, 3);
  }
}

// Setup only: allocates.
void ProductAnalysis::recordStages(AudioWriter& writer) {
  interleaved_.resize(input_.size() * kStageCount);
  stageWriter_ = &writer;
  product_.setParamPosition(kParamFormantCorrection, static_cast<double>(formantPosition_));
  product_.observe(this, true);
}

void ProductAnalysis::process(const double* input, uint32_t frames) {
  std::copy(input, input + frames, input_.begin());
  // The plug-in reads its first input only; both inputs see the file's first channel.
  double* inputs[2] = {input_.data(), input_.data()};
  double* outputs[2] = {output0_.data(), output1_.data()};
  product_.process(inputs, outputs, static_cast<int32_t>(frames));
  blockStart_ += frames;
}

void ProductAnalysis::hopDone(const CorrectionEngine& engine, uint32_t frames) {
  if (!sink_) return;
  const double seconds =
      static_cast<double>(blockStart_ + frames) / static_cast<double>(engine.engineRate);
  sink_({seconds, engine.inPitch, engine.confidence, engine.confidence >= engine.voicedThreshold,
         engine.target.outPitch, engine.refA});
}

void ProductAnalysis::stagesDone(const StageFrame* stages, uint32_t count) {
  if (stageWriter_ == nullptr) return;
  for (uint32_t i = 0; i < count; ++i) {
    const StageFrame& stage = stages[i];
    // Frame i starts at element 5 * i, and the order of the five values fixes the channel order in
    // the written file.
    double* frame = interleaved_.data() + static_cast<std::size_t>(i) * kStageCount;
    frame[0] = static_cast<double>(stage.input);
    frame[1] = static_cast<double>(stage.whitened);
    frame[2] = static_cast<double>(stage.shifted);
    frame[3] = static_cast<double>(stage.corrected);
    frame[4] = stage.output;
  }
  stageWriter_->write(interleaved_.data(), count);
}

std::array<int32_t, 12> ProductAnalysis::noteStates() const {
  std::array<int32_t, 12> states{};
  const CorrectionEngine& engine = product_.engine();
  std::copy(std::begin(engine.paramNotes), std::end(engine.paramNotes), states.begin());
  return states;
}

}  // namespace tonequiver::cli
