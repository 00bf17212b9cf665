// The latency hosts read from the effect record, and which host requests
// rebuild the engine: only a change of the integer sample rate does.
#include <limits>

#include "loaded_plugin.h"
#include "tonequiver.h"

namespace shelltest {
namespace {

// The latency the product class declares for `rate`, linked directly; the
// engine tests hold what it is for each rate.
int32_t productLatency(double rate) {
  tonequiver::Tonequiver plug;
  plug.changeSampleRate(rate);
  return plug.latency();
}

// The module's effect record follows every rebuild, in both directions across
// the size change at 88200 Hz, and keeps the value after a block.
TEST(Latency, DeclaredAtConstructionAndAfterEachRebuild) {
  auto plugin = loadTonequiver();
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->initialDelay(), productLatency(44100.0));
  plugin->open();
  for (const double rate : {96000.0, 88199.0, 88200.0, 44100.0, 192000.0, 22050.0, 48000.0}) {
    plugin->setSampleRate(rate);
    const int32_t expected = productLatency(rate);
    EXPECT_EQ(plugin->initialDelay(), expected) << rate;
    float in[32] = {}, out0[32], out1[32];
    float* inputs[2] = {in, in};
    float* outputs[2] = {out0, out1};
    plugin->processReplacing(inputs, outputs, 32);
    EXPECT_EQ(plugin->initialDelay(), expected) << rate << " after a block";
  }
}

// Processes `input` in blocks of 256; `interruption` runs after `splitAt` frames.
template <typename Interruption>
std::vector<float> run(const std::vector<float>& input, std::size_t splitAt,
                       Interruption interruption) {
  auto plugin = loadTonequiver();
  plugin->open();
  plugin->setSampleRate(44100.0);
  plugin->setBlockSize(256);
  plugin->resume();
  std::vector<float> in = input, out0(input.size()), out1(input.size());
  for (std::size_t done = 0; done < input.size(); done += 256) {
    if (done == splitAt) interruption(*plugin);
    float* inputs[2] = {in.data() + done, in.data() + done};
    float* outputs[2] = {out0.data() + done, out1.data() + done};
    plugin->processReplacing(inputs, outputs, 256);
  }
  return out0;
}

TEST(Reset, OnlyAChangedIntegerRateRebuildsTheEngine) {
  const std::vector<float> input = voice(256 * 24);
  const std::size_t splitAt = 256 * 10;
  const std::vector<float> uninterrupted = run(input, splitAt, [](vsthost::Plugin&) {});

  const struct {
    const char* what;
    void (*interrupt)(vsthost::Plugin&);
    bool keepsState;
  } cases[] = {
      {"fractional rate", [](vsthost::Plugin& p) { p.setSampleRate(44100.7); }, true},
      {"same rate", [](vsthost::Plugin& p) { p.setSampleRate(44100.0); }, true},
      {"suspend and resume",
       [](vsthost::Plugin& p) {
         p.suspend();
         p.resume();
       },
       true},
      {"block size", [](vsthost::Plugin& p) { p.setBlockSize(512); }, true},
      {"another rate and back",
       [](vsthost::Plugin& p) {
         p.setSampleRate(48000.0);
         p.setSampleRate(44100.0);
       },
       false},
  };
  for (const auto& c : cases) {
    const std::vector<float> output = run(input, splitAt, c.interrupt);
    if (c.keepsState) {
      EXPECT_EQ(output, uninterrupted) << c.what;
    } else {
      EXPECT_NE(output, uninterrupted) << c.what;
    }
  }
}

// A host drops from 96 to 44.1 kHz after playback: the first block at the new
// rate stays within the rebuilt engine's buffers (the address sanitizer
// build reports any read past them) and gives a written, finite sample.
TEST(Reset, RateDropAfterPlaybackStartsWithinTheNewBuffers) {
  auto plugin = loadTonequiver();
  ASSERT_NE(plugin, nullptr);
  plugin->open();
  plugin->setSampleRate(96000.0);
  plugin->setBlockSize(4096);
  plugin->resume();
  const std::vector<float> tone = voice(2098);
  std::vector<double> in(tone.begin(), tone.end()), out0(in.size()), out1(in.size());
  double* inputs[2] = {in.data(), in.data()};
  double* outputs[2] = {out0.data(), out1.data()};
  plugin->processDouble(inputs, outputs, 2098);
  plugin->suspend();
  plugin->setSampleRate(44100.0);
  plugin->resume();
  out0[0] = out1[0] = std::numeric_limits<double>::quiet_NaN();
  plugin->processDouble(inputs, outputs, 1);
  EXPECT_TRUE(std::isfinite(out0[0]));
  EXPECT_EQ(out0[0], out1[0]);
  EXPECT_EQ(plugin->initialDelay(), 2047);
}

}  // namespace
}  // namespace shelltest
