#include "tonequiver.h"

#include <algorithm>
#include <cstddef>

#include "block_driver.h"
#include "four_char_code.h"

namespace tonequiver {

namespace {

constexpr uint32_t kInitialEngineRate = 44100;
// The hop at the highest rates: the most samples between two analysis hops.
constexpr std::size_t kLongestHop = 1024;

// The host's rate truncated toward zero, through a 64-bit integer whose low
// 32 bits form the result. Rates outside the 64-bit range (or NaN) give false.
bool integerRate(double rate, uint32_t& result) {
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (!(rate > -kLimit && rate < kLimit)) return false;
  result = static_cast<uint32_t>(static_cast<int64_t>(rate));
  return true;
}

}  // namespace

iplug::PlugIdentity tonequiverIdentity() {
  iplug::PlugIdentity identity;
  identity.paramCount = kParamCount;
  identity.channelIOs = "1-1 2-2";
  // The engine processes the first input only; the second is declared for
  // hosts that want a stereo insert.
  identity.inputsRead = 1;
  identity.programCount = 1;
  identity.effectName = "Tonequiver";
  identity.productName = "";
  identity.vendor = "Kestrelab";
  identity.version = 0x10000;
  identity.uniqueId = fourcc::code("TnQv");
  identity.manufacturerId = fourcc::code("ksLb");
  identity.latency = 0;
  identity.receivesMidi = true;
  return identity;
}

Tonequiver::Tonequiver(const iplug::PlugHost& host) : IPlugBase(tonequiverIdentity(), host) {
  engine_.latencySink = &latencyForwarder_;
  engine_.engineRate = kInitialEngineRate;
  setupEngine(engine_, kInitialEngineRate);
  defineParameters();
  storeDefaultProgram("-", 1);
}

Tonequiver::~Tonequiver() {
  releaseEngine(engine_);
}

void Tonequiver::handleReset() {
  std::lock_guard lock(instanceLock());
  uint32_t rate = 0;
  if (!integerRate(hostSampleRate(), rate)) return;
  if (rate != engine_.engineRate) setupEngine(engine_, rate);
  endNotes();
}

void Tonequiver::handleRestart() {
  std::lock_guard lock(instanceLock());
  restartEngine(engine_);
  endNotes();
}

void Tonequiver::handleParamChange(int32_t index) {
  std::lock_guard lock(instanceLock());
  const iplug::Parameter* param = paramAt(index);
  if (param == nullptr || index >= kParamCount) return;
  kParamDescriptions[static_cast<std::size_t>(index)].storeInCache(engine_, param->value);
}

// Setup only: allocates the parameters' texts.
void Tonequiver::defineParameters() {
  for (int32_t index = 0; index < kParamCount; ++index) {
    defineParameter(*paramAt(index), kParamDescriptions[static_cast<std::size_t>(index)]);
  }
}

// Setup only: allocates.
void Tonequiver::observe(ProcessObserver* observer, bool withStages) {
  std::lock_guard lock(instanceLock());
  observer_ = observer;
  // A piece never runs past the next hop, so room for the longest hop does.
  stages_.assign(withStages ? kLongestHop : 0, StageFrame{});
}

// Audio thread, instance lock held: the block in pieces between its note
// events, the events of one sample acting together from that sample; those
// past the block's end act after its last sample.
template <typename HostSample>
void Tonequiver::processHostBlock(HostSample* const* inputs, HostSample* const* outputs,
                                  int32_t frameCount) {
  const auto frames = static_cast<uint32_t>(frameCount);
  uint32_t done = 0;
  for (const NoteEvent* event = noteEvents_.begin(); event != noteEvents_.end();) {
    const uint32_t at = std::min(event->frame, frames);
    if (at > done) processPiece(inputs, outputs, done, at - done);
    done = at;
    for (; event != noteEvents_.end() && std::min(event->frame, frames) == at; ++event) {
      heldNotes_.take(event->bytes);
    }
    aimAtHeldNote();
  }
  noteEvents_.clear();
  if (done < frames || frames == 0) processPiece(inputs, outputs, done, frames - done);
  publishMeasurement(frames);
}

void Tonequiver::processDoubleBlock(double** inputs, double** outputs, int32_t frameCount) {
  processHostBlock(inputs, outputs, frameCount);
}

void Tonequiver::processFloatBlock(float** inputs, float** outputs, int32_t frameCount) {
  processHostBlock(inputs, outputs, frameCount);
}

float Tonequiver::meterValue(int32_t meter) const {
  switch (meter) {
    case kMeterDetectedPitch:
      return engine_.inPitch;
    case kMeterTargetPitch:
      return engine_.target.outPitch;
    case kMeterVoiced:
      return voiced() ? 1.0f : 0.0f;
    default:
      return 0.0f;
  }
}

// The last hop's detection was accepted as a voice.
bool Tonequiver::voiced() const {
  return engine_.confidence >= engine_.voicedThreshold;
}

// Audio thread, instance lock held: four atomic stores, for an editor to read.
void Tonequiver::publishMeasurement(uint32_t frames) {
  measurements_.publishSetting(engine_.refA, static_cast<float>(engine_.engineRate));
  measurements_.publish({engine_.inPitch, engine_.target.outPitch, voiced(), frames});
}

// Audio thread, instance lock held.
template <typename HostSample>
void Tonequiver::processPiece(HostSample* const* inputs, HostSample* const* outputs,
                              uint32_t offset, uint32_t frames) {
  const HostSample* input = inputs[0] + offset;
  HostSample* output0 = outputs[0] + offset;
  HostSample* output1 = outputs[1] + offset;
  if (observer_ == nullptr) {
    processBlock(engine_, input, output0, output1, frames);
    return;
  }
  processObserved(input, output0, output1, frames, offset);
}

// Audio thread, instance lock held: the piece in pieces that end at hops.
template <typename HostSample>
void Tonequiver::processObserved(const HostSample* input, HostSample* output0, HostSample* output1,
                                 uint32_t frames, uint32_t offset) {
  StageFrame* stages = stages_.empty() ? nullptr : stages_.data();
  uint32_t done = 0;
  while (done < frames) {
    const uint32_t hop = hopSize(engine_);
    const uint32_t toHop = hop - engine_.inWrite % hop;
    uint32_t piece = std::min(frames - done, toHop);
    if (stages != nullptr) piece = std::min(piece, static_cast<uint32_t>(stages_.size()));
    processBlock(engine_, input + done, output0 + done, output1 + done, piece, stages);
    if (stages != nullptr) observer_->stagesDone(stages, piece);
    done += piece;
    if (piece == toHop) observer_->hopDone(engine_, offset + done);
  }
}

}  // namespace tonequiver
