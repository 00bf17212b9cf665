// The three processing callbacks: 32-bit and 64-bit paths agree, blocks
// longer than announced are handled within the scratch buffers, and with a
// narrowed arrangement only the connected channels are touched.
#include <algorithm>

#include "loaded_plugin.h"

namespace shelltest {
namespace {

constexpr int32_t kBlockSize = 64;
constexpr std::size_t kFrames = 3000;

std::unique_ptr<vsthost::Plugin> runningPlugin(int32_t blockSize = kBlockSize) {
  auto plugin = loadTonequiver();
  if (plugin == nullptr) return nullptr;
  plugin->open();
  plugin->setSampleRate(44100.0);
  plugin->setBlockSize(blockSize);
  plugin->resume();
  return plugin;
}

// The 64-bit path with both channels connected, in announced-size blocks.
std::vector<double> reference(const std::vector<float>& input) {
  auto plugin = runningPlugin();
  std::vector<double> in(input.begin(), input.end()), out0(input.size()), out1(input.size());
  for (std::size_t done = 0; done < input.size(); done += kBlockSize) {
    const auto frames =
        static_cast<int32_t>(std::min<std::size_t>(kBlockSize, input.size() - done));
    double* inputs[2] = {in.data() + done, in.data() + done};
    double* outputs[2] = {out0.data() + done, out1.data() + done};
    plugin->processDouble(inputs, outputs, frames);
  }
  EXPECT_EQ(out0, out1);
  // Comparisons against silence would prove nothing.
  EXPECT_TRUE(std::any_of(out0.begin(), out0.end(), [](double s) { return s != 0.0; }));
  return out0;
}

std::vector<float> asFloat(const std::vector<double>& samples) {
  std::vector<float> result;
  for (double s : samples) result.push_back(static_cast<float>(s));
  return result;
}

class AudioPaths : public ::testing::Test {
 protected:
  const std::vector<float> input = voice(kFrames);
  const std::vector<double> expected = reference(input);
};

TEST_F(AudioPaths, OneBlockLongerThanAnnouncedMatchesAnnouncedBlocks) {
  for (bool accumulate : {false, true}) {
    auto plugin = runningPlugin();
    ASSERT_NE(plugin, nullptr);
    std::vector<float> in0 = input, in1(kFrames, 0.5f);
    std::vector<float> out0(kFrames, 0.25f), out1(kFrames, 0.25f);
    float* inputs[2] = {in0.data(), in1.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    if (accumulate) {
      plugin->processAccumulating(inputs, outputs, static_cast<int32_t>(kFrames));
    } else {
      plugin->processReplacing(inputs, outputs, static_cast<int32_t>(kFrames));
    }
    std::vector<float> want = asFloat(expected);
    if (accumulate) {
      for (float& s : want) s = 0.25f + s;
    }
    EXPECT_EQ(out0, want) << (accumulate ? "accumulating" : "replacing");
    EXPECT_EQ(out1, want) << (accumulate ? "accumulating" : "replacing");
  }
}

TEST_F(AudioPaths, DoublePathMatchesWhateverTheBlockLength) {
  auto plugin = runningPlugin();
  std::vector<double> in(input.begin(), input.end()), out0(kFrames), out1(kFrames);
  double* inputs[2] = {in.data(), in.data()};
  double* outputs[2] = {out0.data(), out1.data()};
  plugin->processDouble(inputs, outputs, static_cast<int32_t>(kFrames));
  EXPECT_EQ(out0, expected);
  EXPECT_EQ(out1, expected);
}

// Pointer arrays hold only the connected channels, on the heap, so a read of
// a further entry is a fault the address sanitizer reports.
template <typename Sample>
struct HostChannels {
  HostChannels(const std::vector<float>& input, int32_t inputs, int32_t outputs)
      : in(static_cast<std::size_t>(inputs), std::vector<Sample>(input.begin(), input.end())),
        out(static_cast<std::size_t>(outputs), std::vector<Sample>(input.size(), Sample(-9))) {
    inPointers = std::make_unique<Sample*[]>(std::max<std::size_t>(in.size(), 1));
    outPointers = std::make_unique<Sample*[]>(std::max<std::size_t>(out.size(), 1));
    for (std::size_t c = 0; c < in.size(); ++c) inPointers[c] = in[c].data();
    for (std::size_t c = 0; c < out.size(); ++c) outPointers[c] = out[c].data();
  }
  std::vector<std::vector<Sample>> in, out;
  std::unique_ptr<Sample*[]> inPointers, outPointers;
};

TEST_F(AudioPaths, NarrowedArrangementsTouchOnlyConnectedChannels) {
  const struct { int32_t inputs, outputs; } arrangements[] = {{1, 1}, {1, 2}, {2, 1}};
  for (const auto& a : arrangements) {
    for (int32_t blockSize : {kBlockSize, 4096}) {
      SCOPED_TRACE(testing::Message()
                   << a.inputs << " in, " << a.outputs << " out, block " << blockSize);
      auto single = runningPlugin(blockSize);
      auto dual = runningPlugin(blockSize);
      ASSERT_EQ(setArrangement(*single, a.inputs, a.outputs), 1);
      ASSERT_EQ(setArrangement(*dual, a.inputs, a.outputs), 1);

      HostChannels<float> f(input, a.inputs, a.outputs);
      single->processReplacing(f.inPointers.get(), f.outPointers.get(),
                               static_cast<int32_t>(kFrames));
      HostChannels<double> d(input, a.inputs, a.outputs);
      dual->processDouble(d.inPointers.get(), d.outPointers.get(), static_cast<int32_t>(kFrames));

      for (const auto& channel : f.out) EXPECT_EQ(channel, asFloat(expected));
      for (const auto& channel : d.out) EXPECT_EQ(channel, expected);
    }
  }
}

TEST_F(AudioPaths, DisconnectedInputsReadSilence) {
  // Two instances hear the same voice; then one is given silence while the
  // other has its inputs disconnected. Both must continue identically: the
  // samples last converted for a connected input are not replayed.
  auto narrowed = runningPlugin();
  auto silenced = runningPlugin();
  std::vector<float> in = input, zeros(kFrames, 0.0f);
  std::vector<float> out0(kFrames), out1(kFrames), want0(kFrames), want1(kFrames);
  float* voiceIn[2] = {in.data(), in.data()};
  float* silentIn[2] = {zeros.data(), zeros.data()};
  float* outputs[2] = {out0.data(), out1.data()};
  float* wantOutputs[2] = {want0.data(), want1.data()};
  narrowed->processReplacing(voiceIn, outputs, kBlockSize);
  silenced->processReplacing(voiceIn, wantOutputs, kBlockSize);

  ASSERT_EQ(setArrangement(*narrowed, 0, 2), 1);
  narrowed->processReplacing(nullptr, outputs, static_cast<int32_t>(kFrames));
  silenced->processReplacing(silentIn, wantOutputs, static_cast<int32_t>(kFrames));
  EXPECT_EQ(out0, want0);
  EXPECT_EQ(out1, want1);
}

TEST_F(AudioPaths, ArrangementCountsAreClippedToTheDeclaredChannels) {
  auto plugin = runningPlugin();
  EXPECT_EQ(setArrangement(*plugin, 8, 6), 1);
  std::vector<float> in = input, out0(kFrames), out1(kFrames);
  float* inputs[2] = {in.data(), in.data()};
  float* outputs[2] = {out0.data(), out1.data()};
  plugin->processReplacing(inputs, outputs, static_cast<int32_t>(kFrames));
  EXPECT_EQ(out0, asFloat(expected));
  EXPECT_EQ(out1, asFloat(expected));
}

TEST_F(AudioPaths, MissingChannelArraysAreNotABlock) {
  auto plugin = runningPlugin();
  float in[64] = {}, out[64];
  std::fill(std::begin(out), std::end(out), 3.0f);
  float* inputs[2] = {in, in};
  float* outputs[2] = {out, out};
  plugin->processReplacing(nullptr, outputs, 64);
  plugin->processReplacing(inputs, nullptr, 64);
  plugin->processAccumulating(inputs, nullptr, 0);
  plugin->processDouble(nullptr, nullptr, 0);
  for (float s : out) EXPECT_EQ(s, 3.0f);
}

TEST_F(AudioPaths, ZeroAndNegativeFrameCountsWriteNothing) {
  auto plugin = runningPlugin();
  float in[4] = {1, 2, 3, 4}, out0[4] = {7, 7, 7, 7}, out1[4] = {7, 7, 7, 7};
  float* inputs[2] = {in, in};
  float* outputs[2] = {out0, out1};
  plugin->processReplacing(inputs, outputs, 0);
  plugin->processReplacing(inputs, outputs, -5);
  for (float s : out0) EXPECT_EQ(s, 7.0f);
  for (float s : out1) EXPECT_EQ(s, 7.0f);
  EXPECT_EQ(plugin->initialDelay(), 2047);
}

}  // namespace
}  // namespace shelltest
