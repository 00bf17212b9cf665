#include "iplug_lv2.h"

#include <algorithm>

#include "lv2_plug_host.h"

namespace iplug {

IPlugLV2::IPlugLV2(const PlugHost* host, const PlugIdentity& identity)
    : IPlugBase(identity), controlPorts_(static_cast<std::size_t>(paramCount()), nullptr) {
  if (host != nullptr) setHostSampleRate(host->sampleRate);
  for (auto* scratch : {&inputScratch_, &outputScratch_}) {
    for (std::vector<double>& buffer : *scratch) buffer.assign(kPieceFrames, 0.0);
  }
}

IPlugLV2::~IPlugLV2() = default;

// Setup only: the hooks are the product's, so this cannot run in the constructor.
void IPlugLV2::start() {
  std::lock_guard lock(instanceLock());
  meterOutputs_.assign(static_cast<std::size_t>(meterCount()), nullptr);
  handleReset();
  notifyAllParamsChanged();
}

void IPlugLV2::connectPort(uint32_t port, void* data) {
  std::lock_guard lock(instanceLock());
  const Lv2PortLayout layout = ports();
  if (port < layout.controls) {
    controlPorts_[port] = static_cast<const float*>(data);
  } else if (port == layout.audioInput()) {
    audioInput_ = static_cast<const float*>(data);
  } else if (port == layout.audioOutput()) {
    audioOutput_ = static_cast<float*>(data);
  } else if (port == layout.latency()) {
    latencyOutput_ = static_cast<float*>(data);
  } else if (port < layout.count()) {
    meterOutputs_[port - layout.meter(0)] = static_cast<float*>(data);
  }
}

// Host thread: may allocate.
void IPlugLV2::activate() {
  std::lock_guard lock(instanceLock());
  if (processedSinceStart_) handleRestart();
  processedSinceStart_ = false;
  handleActivate(true);
}

void IPlugLV2::deactivate() {
  std::lock_guard lock(instanceLock());
  handleActivate(false);
}

// Audio thread, instance lock held: a port value changes its parameter as a
// host position does (clamped, stepped kinds rounded), and only a change is
// announced, so the engine's cache sees what the VST 2.4 path would give it.
void IPlugLV2::readControlPorts() {
  for (int32_t index = 0; index < paramCount(); ++index) {
    const float* port = controlPorts_[static_cast<std::size_t>(index)];
    if (port == nullptr) continue;
    Parameter* param = paramAt(index);
    const double before = param->value;
    param->setFromValue(static_cast<double>(*port));
    if (param->value != before) handleParamChange(index);
  }
}

// Audio thread: takes the instance lock for the whole block. The input is read
// into scratch before any output is written, so the host may connect both
// audio ports to one buffer.
void IPlugLV2::run(uint32_t frames) {
  std::lock_guard lock(instanceLock());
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
      processDoubleBlock(inputs, outputs, static_cast<int32_t>(piece));
      float* out = audioOutput_ + done;
      for (uint32_t i = 0; i < piece; ++i) out[i] = static_cast<float>(outputs[0][i]);
      done += piece;
    } while (done < frames);
  }

  if (latencyOutput_ != nullptr) *latencyOutput_ = static_cast<float>(latency());
  for (std::size_t meter = 0; meter < meterOutputs_.size(); ++meter) {
    if (meterOutputs_[meter] != nullptr) {
      *meterOutputs_[meter] = meterValue(static_cast<int32_t>(meter));
    }
  }
}

}  // namespace iplug
