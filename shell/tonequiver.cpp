#include "tonequiver.h"

#include <cmath>

#include "block_driver.h"

namespace tonequiver {

namespace {

constexpr uint32_t kInitialEngineRate = 44100;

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
  identity.programCount = 1;
  identity.effectName = "Tonequiver";
  identity.productName = "";
  identity.vendor = "Kestrelab";
  identity.version = 0x10000;
  identity.uniqueId = iplug::fourCharId("TnQv");
  identity.manufacturerId = iplug::fourCharId("ksLb");
  identity.latency = 0;
  return identity;
}

Tonequiver::Tonequiver(const iplug::PlugHost* host) : IPlug(host, tonequiverIdentity()) {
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
}

void Tonequiver::handleRestart() {
  std::lock_guard lock(instanceLock());
  restartEngine(engine_);
}

void Tonequiver::handleParamChange(int32_t index) {
  std::lock_guard lock(instanceLock());
  const iplug::Parameter* param = paramAt(index);
  if (param == nullptr) return;
  const double value = param->value;
  CorrectionEngine& e = engine_;

  if (index >= kParamNoteA && index <= kParamNoteAb) {
    // "out", "in", "snap" become -1, 0, 1.
    e.paramNotes[index - kParamNoteA] = static_cast<int32_t>(value - 1.0);
    return;
  }
  switch (index) {
    case kParamRefA:
      e.paramRefA = static_cast<float>(value);
      break;
    case kParamFixedPitch:
      e.paramFixedPitch = static_cast<float>(value);
      break;
    case kParamPull:
      e.paramPull = static_cast<float>(value);
      break;
    case kParamStrength:
      e.paramStrength = static_cast<float>(value);
      break;
    case kParamSmooth:
      e.paramSmooth = static_cast<float>(value);
      break;
    case kParamShift:
      e.paramShift = static_cast<float>(value);
      break;
    case kParamRotate:
      e.paramRotate = static_cast<int32_t>(value);
      break;
    case kParamLfoDepth:
      e.paramLfoDepth = static_cast<float>(value);
      break;
    case kParamLfoRate:
      e.paramLfoRate = static_cast<float>(value);
      break;
    // "square", "sine", "triangle" become -1, 0, 1.
    case kParamLfoShape:
      e.paramLfoShape = static_cast<float>(value - 1.0);
      break;
    case kParamLfoSymmetry:
      e.paramLfoSymmetry = static_cast<float>(value);
      break;
    case kParamLfoQuantise:
      e.paramLfoQuantise = static_cast<int32_t>(value);
      break;
    case kParamFormantCorrection:
      e.paramFormantCorrection = static_cast<int32_t>(value);
      break;
    case kParamFormantWarp:
      e.paramFormantWarp = static_cast<float>(value);
      break;
    case kParamMix:
      e.paramMix = static_cast<float>(value);
      break;
    default:
      break;
  }
}

void Tonequiver::processDoubleBlock(double** inputs, double** outputs, int32_t frameCount) {
  processBlock(engine_, inputs[0], outputs[0], outputs[1], static_cast<uint32_t>(frameCount));
}

}  // namespace tonequiver
