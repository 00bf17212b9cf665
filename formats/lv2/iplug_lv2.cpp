#include "iplug_lv2.h"

#include <lv2/atom/util.h>

#include <algorithm>
#include <limits>

namespace iplug {

namespace {

const LV2_Atom_Event* firstMidiEvent(const void* port) {
  const auto* sequence = static_cast<const LV2_Atom_Sequence*>(port);
  if (sequence == nullptr) return nullptr;
  const LV2_Atom_Event* first = lv2_atom_sequence_begin(&sequence->body);
  return lv2_atom_sequence_is_end(&sequence->body, sequence->atom.size, first) ? nullptr : first;
}

}  // namespace

// Audio thread, instance lock held: a MIDI event acts at its frame within the
// run, handed to the piece that holds that frame.
const void* IPlugLV2::passMidiEvents(const void* next, uint32_t offset, uint32_t frames,
                                     bool last) {
  const auto* event = static_cast<const LV2_Atom_Event*>(next);
  while (event != nullptr && (last || event->time.frames < offset + frames)) {
    if (event->body.type == midiEventType_ && midiEventType_ != 0) {
      const int64_t frame =
          std::clamp<int64_t>(event->time.frames - offset, 0, std::numeric_limits<int32_t>::max());
      plug_->handleMidiMessage(static_cast<int32_t>(frame),
                               static_cast<const uint8_t*>(LV2_ATOM_BODY_CONST(&event->body)),
                               event->body.size);
    }
    event = lv2_atom_sequence_next(event);
    const auto* sequence = static_cast<const LV2_Atom_Sequence*>(midiInput_);
    if (lv2_atom_sequence_is_end(&sequence->body, sequence->atom.size, event)) event = nullptr;
  }
  return event;
}

IPlugLV2::IPlugLV2(std::unique_ptr<IPlugBase> plug, uint32_t midiEventType)
    : plug_(std::move(plug)),
      controlPorts_(static_cast<std::size_t>(plug_->paramCount()), nullptr),
      midiEventType_(midiEventType),
      silentInput_(kPieceFrames, 0.0f),
      droppedOutput_(kPieceFrames, 0.0f) {}

IPlugLV2::~IPlugLV2() = default;

// Setup only.
void IPlugLV2::start() {
  std::lock_guard lock(plug_->instanceLock());
  meterOutputs_.assign(static_cast<std::size_t>(plug_->meterCount()), nullptr);
  plug_->handleReset();
  plug_->notifyAllParamsChanged();
}

void IPlugLV2::connectPort(uint32_t port, void* data) {
  std::lock_guard lock(plug_->instanceLock());
  const Lv2PortLayout layout = ports();
  if (port < layout.controls) {
    controlPorts_[port] = static_cast<const float*>(data);
  } else if (port == layout.audioInput()) {
    audioInput_ = static_cast<const float*>(data);
  } else if (port == layout.audioOutput()) {
    audioOutput_ = static_cast<float*>(data);
  } else if (port == layout.latency()) {
    latencyOutput_ = static_cast<float*>(data);
  } else if (port == layout.midiInput()) {
    midiInput_ = data;
  } else if (port < layout.count()) {
    meterOutputs_[port - layout.meter(0)] = static_cast<float*>(data);
  }
}

// Host thread: may allocate.
void IPlugLV2::activate() {
  std::lock_guard lock(plug_->instanceLock());
  if (processedSinceStart_) plug_->handleRestart();
  processedSinceStart_ = false;
  plug_->handleActivate(true);
}

void IPlugLV2::deactivate() {
  std::lock_guard lock(plug_->instanceLock());
  plug_->handleActivate(false);
}

// Audio thread, instance lock held: a port value changes its parameter as a
// host position does (clamped, stepped kinds rounded), and only a change is
// announced, so the engine's cache sees what the VST 2.4 path would give it.
void IPlugLV2::readControlPorts() {
  for (int32_t index = 0; index < plug_->paramCount(); ++index) {
    const float* port = controlPorts_[static_cast<std::size_t>(index)];
    if (port == nullptr) continue;
    Parameter* param = plug_->paramAt(index);
    const double before = param->value;
    param->setFromValue(static_cast<double>(*port));
    if (param->value != before) plug_->handleParamChange(index);
  }
}

// Audio thread: takes the instance lock for the whole block. The product reads
// each frame's input before it writes that frame's output and never after,
// so the host may connect both audio ports to one buffer.
void IPlugLV2::run(uint32_t frames) {
  std::lock_guard lock(plug_->instanceLock());
  readControlPorts();
  processedSinceStart_ = true;

  if (audioInput_ != nullptr && audioOutput_ != nullptr) {
    uint32_t done = 0;
    const void* nextEvent = firstMidiEvent(midiInput_);
    do {
      const uint32_t piece = std::min(frames - done, kPieceFrames);
      nextEvent = passMidiEvents(nextEvent, done, piece, done + piece == frames);
      // The product reads the input only: the port's samples are not changed.
      float* inputs[2] = {const_cast<float*>(audioInput_) + done, silentInput_.data()};
      float* outputs[2] = {audioOutput_ + done, droppedOutput_.data()};
      plug_->processFloatBlock(inputs, outputs, static_cast<int32_t>(piece));
      done += piece;
    } while (done < frames);
  }

  if (latencyOutput_ != nullptr) *latencyOutput_ = static_cast<float>(plug_->latency());
  for (std::size_t meter = 0; meter < meterOutputs_.size(); ++meter) {
    if (meterOutputs_[meter] != nullptr) {
      *meterOutputs_[meter] = plug_->meterValue(static_cast<int32_t>(meter));
    }
  }
}

}  // namespace iplug
