// Tonequiver, the product class: the plug-in's identity and channel
// configurations, its 27 parameters and single program, and the hooks that
// connect the framework to the correction engine.
#pragma once

#include <cstdint>
#include <vector>

#include "block_driver.h"
#include "correction_engine.h"
#if defined(TONEQUIVER_LV2)
#include "framework/iplug_lv2.h"
#else
#include "framework/iplug_vst.h"
#endif
#include "measurement_ring.h"
#include "meter_outputs.h"
#include "parameter_description.h"

namespace tonequiver {

// Format-neutral name of the framework class a product derives from: each
// plug-in format's library builds the product class on its own framework class.
#if defined(TONEQUIVER_LV2)
using IPlug = iplug::IPlugLV2;
#else
using IPlug = iplug::IPlugVST;
#endif

// Watches the product class's processing from the inside, for tools that
// report what the plug-in does: the values of every analysis hop and the
// stages of every sample. Without an observer processing runs as in a host.
class ProcessObserver {
 public:
  virtual ~ProcessObserver() = default;
  // Audio thread, instance lock held: an analysis hop ran on the last of the
  // `frames` samples of the current block processed so far.
  virtual void hopDone(const CorrectionEngine& engine, uint32_t frames) = 0;
  // Audio thread, instance lock held: the stages of the next `count` samples.
  virtual void stagesDone(const StageFrame* stages, uint32_t count) = 0;
};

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
  // Audio thread, instance lock held: the values of meter_outputs.h.
  int32_t meterCount() const override { return kMeterCount; }
  float meterValue(int32_t meter) const override;

  // For tests and tools that drive the product class without a host.
  const CorrectionEngine& engine() const { return engine_; }
  // Any thread: what the audio thread measured, block by block, for the editor.
  const MeasurementRing& measurements() const { return measurements_; }

  // Setup only: allocates. From now on blocks are processed in pieces that
  // end at analysis hops, and `observer` (null for none) sees each hop and,
  // when `withStages`, every sample's stages. The output stays the same:
  // the engine's output does not depend on how its input is cut.
  void observe(ProcessObserver* observer, bool withStages);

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
  void processObserved(const double* input, double* output0, double* output1, uint32_t frames);
  void publishMeasurement(uint32_t frames);
  bool voiced() const;

  LatencyForwarder latencyForwarder_{*this};
  CorrectionEngine engine_;
  ProcessObserver* observer_ = nullptr;
  std::vector<StageFrame> stages_;
  MeasurementRing measurements_;
};

// The identity handed to the framework at construction.
iplug::PlugIdentity tonequiverIdentity();

}  // namespace tonequiver
