/*
 * Runs the state shared by every plug-in format: parameters, programs, sample rate, block size and
 * latency. Requests such as changeSampleRate and setParamPosition take the instance lock, store
 * the new value and then call the product's hook. The program functions and notifyAllParamsChanged
 * take no lock themselves and rely on the caller holding it. Program switches copy values between
 * the live parameters and the slot at currentProgram_.
 */
#include "iplug_base.h"

#include <algorithm>

namespace iplug {

IPlugBase::IPlugBase(const PlugIdentity& identity, const PlugHost& host)
    : identity_(identity),
      channels_(parseChannelIOs(identity.channelIOs)),
      params_(static_cast<std::size_t>(std::max(identity.paramCount, 0))),
      sampleRate_(host.sampleRate > 0.0 ? host.sampleRate : kInitialSampleRate),
      latency_(identity.latency) {
  // At least one slot exists even when the identity declares none, so currentProgram_, which
  // starts at 0, indexes a real program.
  const int32_t slots = std::max(identity.programCount, 1);
  programs_.resize(static_cast<std::size_t>(slots));
  for (int32_t i = 0; i < slots; ++i) {
    programs_[static_cast<std::size_t>(i)].name = "- " + std::to_string(i + 1) + " -";
  }
}

IPlugBase::~IPlugBase() = default;

Parameter* IPlugBase::paramAt(int32_t index) {
  if (index < 0 || index >= paramCount()) return nullptr;
  return &params_[static_cast<std::size_t>(index)];
}

const Parameter* IPlugBase::paramAt(int32_t index) const {
  if (index < 0 || index >= paramCount()) return nullptr;
  return &params_[static_cast<std::size_t>(index)];
}

const Program* IPlugBase::programAt(int32_t index) const {
  if (index < 0 || index >= programCount()) return nullptr;
  return &programs_[static_cast<std::size_t>(index)];
}

void IPlugBase::storeDefaultProgram(const char* name, int32_t count) {
  for (int32_t stored = 0; stored < count; ++stored) {
    // Searching afresh for the first unfilled slot makes successive calls continue where the last
    // one stopped: with four slots, counts of 1 and then 2 fill slot 0, then 1 and 2. A full bank
    // ends the call without an error.
    auto slot = std::find_if(programs_.begin(), programs_.end(),
                             [](const Program& p) { return !p.filled; });
    if (slot == programs_.end()) return;
    slot->filled = true;
    slot->name = name != nullptr ? name : "";
    slot->values.clear();
    for (const Parameter& p : params_) slot->values.push_back(p.value);
  }
}

void IPlugBase::declareLatency(int32_t samples) {
  // Repeated reports of the same latency stop here, so the listener hears changes only.
  if (samples == latency_) return;
  latency_ = samples;
  if (latencyListener_ != nullptr) latencyListener_->latencyChanged(samples);
}

void IPlugBase::open() {
  std::lock_guard lock(instanceLock_);
  notifyAllParamsChanged();
}

void IPlugBase::changeSampleRate(double rate) {
  std::lock_guard lock(instanceLock_);
  // Stored before the hook runs, so handleReset reads the new rate through hostSampleRate().
  sampleRate_ = rate;
  handleReset();
}

void IPlugBase::changeBlockSize(int32_t frames) {
  std::lock_guard lock(instanceLock_);
  blockSize_ = frames;
  handleReset();
}

void IPlugBase::setParamPosition(int32_t index, double position) {
  std::lock_guard lock(instanceLock_);
  Parameter* param = paramAt(index);
  if (param == nullptr) return;
  param->setFromPosition(position);
  handleParamChange(index);
}

float IPlugBase::paramPosition(int32_t index) {
  std::lock_guard lock(instanceLock_);
  const Parameter* param = paramAt(index);
  return param != nullptr ? param->position() : 0.0f;
}

void IPlugBase::process(double** inputs, double** outputs, int32_t frameCount) {
  std::lock_guard lock(instanceLock_);
  processDoubleBlock(inputs, outputs, frameCount);
}

void IPlugBase::process(float** inputs, float** outputs, int32_t frameCount) {
  std::lock_guard lock(instanceLock_);
  processFloatBlock(inputs, outputs, frameCount);
}

void IPlugBase::notifyAllParamsChanged() {
  for (int32_t i = 0; i < paramCount(); ++i) handleParamChange(i);
}

void IPlugBase::storeCurrentValues() {
  Program& program = programs_[static_cast<std::size_t>(currentProgram_)];
  program.values.clear();
  for (const Parameter& p : params_) program.values.push_back(p.value);
}

void IPlugBase::selectProgram(int32_t index) {
  // Must come before currentProgram_ changes, or the old program's values would land in the new
  // slot. It also runs when the index turns out to be invalid.
  storeCurrentValues();
  if (index < 0 || index >= programCount()) return;
  currentProgram_ = index;
  const Program& program = programs_[static_cast<std::size_t>(index)];
  // A slot never stored to has no values, so selecting it leaves the parameters as they are.
  const std::size_t loaded = std::min(program.values.size(), params_.size());
  for (std::size_t i = 0; i < loaded; ++i) params_[i].setClamped(program.values[i]);
  // Announced only after the whole set is loaded, so no hook sees a mix of two programs.
  notifyAllParamsChanged();
}

void IPlugBase::renameCurrentProgram(const std::string& name) {
  storeCurrentValues();
  if (!name.empty()) programs_[static_cast<std::size_t>(currentProgram_)].name = name;
}

}  // namespace iplug
