// Observing the product class from inside, as the command's analysis does:
// the output stays the plug-in's bit for bit, however the blocks fall against
// the analysis hops and with the LFO moving the target, and the observer sees
// every hop once, where it ran, and every sample's stages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "tonequiver.h"
#include "vst2/abi.h"

namespace shelltest {
namespace {

using tonequiver::CorrectionEngine;
using tonequiver::StageFrame;
using tonequiver::Tonequiver;

class Recorder final : public tonequiver::ProcessObserver {
 public:
  void hopDone(const CorrectionEngine& /*engine*/, uint32_t frames) override {
    hopsAt.push_back(blockStart + frames);
  }
  void stagesDone(const StageFrame* frames, uint32_t count) override {
    stages.insert(stages.end(), frames, frames + count);
  }

  int64_t blockStart = 0;
  std::vector<int64_t> hopsAt;  // frames processed when each hop had run
  std::vector<StageFrame> stages;
};

// A plug-in set as a host sets it: strong correction to a pentatonic scale and
// a fast, deep LFO, so that the target moves at every hop.
void openAndSet(Tonequiver& plug, float rate, int32_t block) {
  plug.open();
  plug.changeSampleRate(static_cast<double>(rate));
  plug.changeBlockSize(block);
  for (const int32_t note :
       {tonequiver::kParamNoteA + 1, tonequiver::kParamNoteA + 4, tonequiver::kParamNoteA + 6,
        tonequiver::kParamNoteA + 8, tonequiver::kParamNoteA + 11}) {
    plug.setParamPosition(note, 0.0);  // "out"
  }
  plug.setParamPosition(tonequiver::kParamStrength, 1.0);
  plug.setParamPosition(tonequiver::kParamLfoDepth, 1.0);
  plug.setParamPosition(tonequiver::kParamLfoRate, 0.5);
  plug.handleActivate(true);
}

std::vector<double> sungTone(float rate, std::size_t frames) {
  std::vector<double> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(rate);
    const double hz =
        210.0 * std::pow(2.0, 0.7 * std::sin(2.0 * std::numbers::pi * 0.8 * t) / 12.0);
    samples[i] = 0.3 * std::sin(2.0 * std::numbers::pi * hz * t) +
                 0.1 * std::sin(2.0 * std::numbers::pi * 3.0 * hz * t);
  }
  return samples;
}

// Output channel 1 of `plug` over `input` in blocks of `block` frames.
std::vector<double> render(Tonequiver& plug, std::vector<double> input, int32_t block,
                           Recorder* recorder) {
  std::vector<double> out0(input.size()), out1(input.size());
  for (std::size_t done = 0; done < input.size(); done += static_cast<std::size_t>(block)) {
    const auto frames = static_cast<int32_t>(
        std::min<std::size_t>(static_cast<std::size_t>(block), input.size() - done));
    double* inputs[2] = {input.data() + done, input.data() + done};
    double* outputs[2] = {out0.data() + done, out1.data() + done};
    plug.process(inputs, outputs, frames);
    if (recorder != nullptr) recorder->blockStart += frames;
  }
  EXPECT_EQ(std::memcmp(out0.data(), out1.data(), out0.size() * sizeof(double)), 0);
  return out1;
}

TEST(Observer, OutputStaysThePluginsAndEveryHopAndStageIsSeen) {
  const struct {
    float rate;
    int32_t block;
    bool withStages;
    int64_t hop;
  } cases[] = {{44100.0f, 300, true, 512},
               {44100.0f, 1500, false, 512},
               {48000.0f, 512, true, 512},
               {96000.0f, 700, true, 1024},
               {96000.0f, 4096, true, 1024}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, blocks of " + std::to_string(c.block));
    const std::vector<double> input = sungTone(c.rate, 30000);
    Tonequiver plain;
    Tonequiver observed;
    openAndSet(plain, c.rate, c.block);
    openAndSet(observed, c.rate, c.block);
    Recorder recorder;
    observed.observe(&recorder, c.withStages);

    const std::vector<double> expected = render(plain, input, c.block, nullptr);
    const std::vector<double> seen = render(observed, input, c.block, &recorder);
    ASSERT_EQ(std::memcmp(expected.data(), seen.data(), expected.size() * sizeof(double)), 0);

    const auto hops = static_cast<int64_t>(input.size()) / c.hop;
    ASSERT_EQ(static_cast<int64_t>(recorder.hopsAt.size()), hops);
    for (int64_t k = 0; k < hops; ++k) EXPECT_EQ(recorder.hopsAt[k], (k + 1) * c.hop);

    if (!c.withStages) {
      EXPECT_TRUE(recorder.stages.empty());
      continue;
    }
    ASSERT_EQ(recorder.stages.size(), input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
      ASSERT_EQ(recorder.stages[i].input, static_cast<float>(input[i])) << i;
      ASSERT_EQ(std::memcmp(&recorder.stages[i].output, &expected[i], sizeof(double)), 0) << i;
    }
  }
}

}  // namespace
}  // namespace shelltest
