// Tonequiver, the product class: the plug-in's identity and channel
// configurations, its 27 parameters and single program, and the hooks that
// connect the framework to the correction engine.
#pragma once

#include <cstdint>

#include "correction_engine.h"
#if defined(TONEQUIVER_LV2)
#include "framework/iplug_lv2.h"
#else
#include "framework/iplug_vst.h"
#endif

namespace tonequiver {

// The parameters in the order hosts see them.
enum ParamIndex : int32_t {
  kParamRefA = 0,
  kParamFixedPitch = 1,
  kParamPull = 2,
  kParamNoteA = 3,  // the twelve pitch classes A .. Ab follow in rising order
  kParamNoteAb = 14,
  kParamStrength = 15,
  kParamSmooth = 16,
  kParamShift = 17,
  kParamRotate = 18,
  kParamLfoDepth = 19,
  kParamLfoRate = 20,
  kParamLfoShape = 21,
  kParamLfoSymmetry = 22,
  kParamLfoQuantise = 23,
  kParamFormantCorrection = 24,
  kParamFormantWarp = 25,
  kParamMix = 26,
  kParamCount = 27,
};

// Format-neutral name of the framework class a product derives from: each
// plug-in format's library builds the product class on its own framework class.
#if defined(TONEQUIVER_LV2)
using IPlug = iplug::IPlugLV2;
#else
using IPlug = iplug::IPlugVST;
#endif

class Tonequiver final : public IPlug {
 public:
  // Setup only: builds the engine for 44100 Hz and defines the parameters.
  explicit Tonequiver(const iplug::PlugHost* host);
  ~Tonequiver() override;

  // Host thread: rebuilds the engine when the integer sample rate changed.
  void handleReset() override;
  // Any host thread: copies the parameter's value into the engine's cache.
  void handleParamChange(int32_t index) override;
  // Host thread, setup only: the engine as a new one at its rate.
  void handleRestart() override;
  // Audio thread, instance lock held.
  void processDoubleBlock(double** inputs, double** outputs, int32_t frameCount) override;

  // For tests and tools that drive the product class without a host.
  const CorrectionEngine& engine() const { return engine_; }

 private:
  // Passes the engine's latency reports on to the framework.
  class LatencyForwarder final : public LatencySink {
   public:
    explicit LatencyForwarder(iplug::IPlugBase& plug) : plug_(plug) {}
    void declareLatency(int32_t samples) override { plug_.declareLatency(samples); }

   private:
    iplug::IPlugBase& plug_;
  };

  void defineParameters();

  LatencyForwarder latencyForwarder_{*this};
  CorrectionEngine engine_;
};

// The identity handed to the framework at construction.
iplug::PlugIdentity tonequiverIdentity();

}  // namespace tonequiver
