// Tonequiver's product class run in this process with the settings sent to
// the loaded plug-in, to see what it decides at every analysis hop (the
// detected pitch, its confidence and the target pitch) and, on request, every
// sample's stages. It is the plug-in's own code observed from the inside, so
// what it reports is what the plug-in does.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "audio_file.h"
#include "hop_report.h"
#include "plugin_host.h"
#include "plugin_parameters.h"
#include "tonequiver.h"

namespace tonequiver::cli {

class ProductAnalysis final : private ProcessObserver {
 public:
  using HopSink = std::function<void(const HopReport&)>;

  // Stages recorded, in the channel order input, whitened, shifted, corrected, output.
  static constexpr int kStageCount = 5;

  // Setup only: allocates. Opens the product class as a host opens the
  // plug-in, at `sampleRate` for blocks of up to `maxFrames`, and sends it
  // the positions `parameters` has sent to the loaded plug-in.
  ProductAnalysis(double sampleRate, int32_t maxFrames, const PluginParameters& parameters,
                  HopSink sink);
  ProductAnalysis(const ProductAnalysis&) = delete;
  ProductAnalysis& operator=(const ProductAnalysis&) = delete;

  // A host position for parameter `index`, as the loaded plug-in receives it.
  void setPosition(int index, float position);
  // MIDI events for the next block, as the loaded plug-in receives them.
  void sendMidi(const std::vector<vsthost::MidiMessage>& messages);

  // Setup only: allocates. From now on every sample's stages go to `writer`
  // as kStageCount channels, and the copy runs with every setting of the
  // loaded plug-in (before, formant correction stays off: the hops are the
  // same without it).
  void recordStages(AudioWriter& writer);

  // Up to maxFrames samples of the plug-in's first input channel.
  void process(const double* input, uint32_t frames);

  // The note states (-1 out, 0 in, 1 snap) in effect, A first.
  std::array<int32_t, 12> noteStates() const;

 private:
  void hopDone(const CorrectionEngine& engine, uint32_t frames) override;
  void stagesDone(const StageFrame* stages, uint32_t count) override;

  Tonequiver product_;
  std::vector<double> input_;
  std::vector<double> output0_;
  std::vector<double> output1_;
  std::vector<double> interleaved_;
  AudioWriter* stageWriter_ = nullptr;
  float formantPosition_ = 1.0f;  // the loaded plug-in's "Formant correction"
  HopSink sink_;
  int64_t blockStart_ = 0;
};

}  // namespace tonequiver::cli
