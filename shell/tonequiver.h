// Tonequiver, the product class: the plug-in's identity and channel
// configurations, its 27 parameters and single program, and the hooks that
// connect the framework to the correction engine.
#pragma once

#include <cstdint>
#include <vector>

#include "block_driver.h"
#include "correction_engine.h"
#include "iplug_base.h"
#include "measurement_ring.h"
#include "meter_outputs.h"
#include "notes/held_notes.h"
#include "notes/note_event_queue.h"
#include "parameter_description.h"
#include "plug_host.h"

namespace tonequiver {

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

// The product class on the format-free framework; each plug-in format holds
// one, made through iplug::makePlug.
class Tonequiver final : public iplug::IPlugBase {
 public:
  // Setup only: builds the engine for 44100 Hz and defines the parameters.
  explicit Tonequiver(const iplug::PlugHost& host = {});
  ~Tonequiver() override;

  // Host thread: rebuilds the engine when the integer sample rate changed.
  void handleReset() override;
  // Any host thread: copies the parameter's value into the engine's cache.
  void handleParamChange(int32_t index) override;
  // Host thread, setup only: the engine as a new one at its rate.
  void handleRestart() override;
  // Instance lock held, between blocks: a note message for the next block.
  void handleMidiMessage(int32_t frame, const uint8_t* bytes, uint32_t size) override;
  // Audio thread, instance lock held.
  void processDoubleBlock(double** inputs, double** outputs, int32_t frameCount) override;
  void processFloatBlock(float** inputs, float** outputs, int32_t frameCount) override;
  // Audio thread, instance lock held: the values of meter_outputs.h.
  int32_t meterCount() const override { return kMeterCount; }
  float meterValue(int32_t meter) const override;

  // For tests and tools that drive the product class without a host.
  const CorrectionEngine& engine() const { return engine_; }
  // Any thread: what the audio thread measured, block by block, for the editor.
  const MeasurementRing& measurements() const { return measurements_; }
  // Note messages dropped because more came for one block than it holds.
  uint64_t droppedNoteEvents() const { return noteEvents_.dropped(); }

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
  void publishMeasurement(uint32_t frames);
  bool voiced() const;
  // The host's samples in either precision: the engine reads and writes them
  // as they are.
  template <typename HostSample>
  void processHostBlock(HostSample* const* inputs, HostSample* const* outputs, int32_t frameCount);
  // `offset`: where in the block the piece starts, for the observer's counts.
  template <typename HostSample>
  void processPiece(HostSample* const* inputs, HostSample* const* outputs, uint32_t offset,
                    uint32_t frames);
  template <typename HostSample>
  void processObserved(const HostSample* input, HostSample* output0, HostSample* output1,
                       uint32_t frames, uint32_t offset);
  // Audio thread, instance lock held, between two samples: the target follows
  // the sounding note, or the parameters when none sounds.
  void aimAtHeldNote();
  // Instance lock held: every note ends and no event waits.
  void endNotes();

  LatencyForwarder latencyForwarder_{*this};
  CorrectionEngine engine_;
  ProcessObserver* observer_ = nullptr;
  std::vector<StageFrame> stages_;
  MeasurementRing measurements_;
  NoteEventQueue noteEvents_;
  HeldNotes heldNotes_;
};

// The identity handed to the framework at construction.
iplug::PlugIdentity tonequiverIdentity();

}  // namespace tonequiver
