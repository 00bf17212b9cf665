#include "iplug_lv2.h"

#include <algorithm>

namespace iplug {

IPlugLV2::IPlugLV2(std::unique_ptr<IPlugBase> plug)
    : plug_(std::move(plug)),
      controlPorts_(static_cast<std::size_t>(plug_->paramCount()), nullptr) {
  for (auto* scratch : {&inputScratch_, &outputScratch_}) {
    for (std::vector<double>& buffer : *scratch) buffer.assign(kPieceFrames, 0.0);
  }
}

IPlugLV2::~IPlugLV2() = default;

// Setup only.
void IPlugLV2::start() {
  std::lock_guard lock(plug_->instanceLock());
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

// Audio thread: takes the instance lock for the whole block. The input is read
// into scratch before any output is written, so the host may connect both
// audio ports to one buffer.
void IPlugLV2::run(uint32_t frames) {
  std::lock_guard lock(plug_->instanceLock());
  readControlPorts();
  processedSinceStart_ = true;

  if (audioInput_ != nullptr && audioOutput_ != nullptr) {
    double* inputs[2] = {inputScratch_[0].data(), inputScratch_[1].data()};
    double* outputs[2] = {outputScratch_[0].data(), outputScratch_[1].data()};
    uint32_t done = 0;
    do {
      const uint32_t piece = std::min(frames - done, kPieceFrames);
      const float* in = audioInput_ + done;
      for (uint32_t i = 0; i < piece; ++i) inputs[0][i] = static_cast<double>(in[i]);
      plug_->processDoubleBlock(inputs, outputs, static_cast<int32_t>(piece));
      float* out = audioOutput_ + done;
      for (uint32_t i = 0; i < piece; ++i) out[i] = static_cast<float>(outputs[0][i]);
      done += piece;
    } while (done < frames);
  }

  if (latencyOutput_ != nullptr) *latencyOutput_ = static_cast<float>(plug_->latency());
}

}  // namespace iplug
