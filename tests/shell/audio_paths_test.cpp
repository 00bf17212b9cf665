// The three processing callbacks: 32-bit and 64-bit paths agree, blocks
// longer than announced are handled within the scratch buffers, and with a
// narrowed arrangement only the connected channels are touched.
#include <algorithm>

#include "loaded_plugin.h"

namespace shelltest {
namespace {

constexpr int32_t kBlockSize = 64;
// Not a multiple of the announced size: 46 blocks of 64 make 2944 frames, so the reference ends
// with a short block of 56.
constexpr std::size_t kFrames = 3000;

// Each call loads and starts a fresh instance, so two of them begin in the same state and their
// outputs can be compared exactly. Null when the load fails.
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
    // The voice goes to both inputs here; other tests put something else on the second one and
    // still expect this output.
    double* inputs[2] = {in.data() + done, in.data() + done};
    double* outputs[2] = {out0.data() + done, out1.data() + done};
    plugin->processDouble(inputs, outputs, frames);
  }
  // With both outputs equal, the one returned stands for either channel.
  EXPECT_EQ(out0, out1);
  // Comparisons against silence would prove nothing.
  EXPECT_TRUE(std::any_of(out0.begin(), out0.end(), [](double s) { return s != 0.0; }));
  return out0;
}

// Expected result of the 32-bit callbacks: the 64-bit output with each sample narrowed once,
// compared without a tolerance.
std::vector<float> asFloat(const std::vector<double>& samples) {
  std::vector<float> result;
  for (double s : samples) result.push_back(static_cast<float>(s));
  return result;
}

// GoogleTest builds a new fixture for each test, so the reference is rendered anew each time.
// `input` must stay declared before `expected`: members are initialised in that order, and the
// second is computed from the first.
class AudioPaths : public ::testing::Test {
 protected:
  const std::vector<float> input = voice(kFrames);
  const std::vector<double> expected = reference(input);
};

TEST_F(AudioPaths, OneBlockLongerThanAnnouncedMatchesAnnouncedBlocks) {
  for (bool accumulate : {false, true}) {
    auto plugin = runningPlugin();
    ASSERT_NE(plugin, nullptr);
    // The constant 0.5 on the second input would show up in the comparison if that input reached
    // the output.
    std::vector<float> in0 = input, in1(kFrames, 0.5f);
    // Starting at 0.25 tells the callbacks apart: replacing has to overwrite it, accumulating has
    // to add to it.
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
      // The sum is taken in single precision after narrowing. Adding in double and narrowing
      // afterwards could round differently and break the exact comparison.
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
  // All 3000 frames go in one call to a plug-in told to expect 64, so the result shows whether
  // splitting a long block leaves any trace in the sound.
  plugin->processDouble(inputs, outputs, static_cast<int32_t>(kFrames));
  EXPECT_EQ(out0, expected);
  EXPECT_EQ(out1, expected);
}

// Pointer arrays hold only the connected channels, on the heap, so a read of
// a further entry is a fault the address sanitizer reports.
template <typename Sample>
struct HostChannels {
  // Each input channel gets its own copy of the samples, and the outputs start at -9, a filler
  // that shows where nothing was written. The pointers lead into the vectors' storage, so the
  // channels must not be resized afterwards.
  HostChannels(const std::vector<float>& input, int32_t inputs, int32_t outputs)
      : in(static_cast<std::size_t>(inputs), std::vector<Sample>(input.begin(), input.end())),
        out(static_cast<std::size_t>(outputs), std::vector<Sample>(input.size(), Sample(-9))) {
    // At least one entry, so that zero channels still give a valid array; make_unique leaves that
    // entry null.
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
    // With 64 announced, the 3000 frames exceed the block size; with 4096 they fit into it.
    for (int32_t blockSize : {kBlockSize, 4096}) {
      SCOPED_TRACE(testing::Message()
                   << a.inputs << " in, " << a.outputs << " out, block " << blockSize);
      // Separate instances for the two callbacks, because processing moves the engine's state on
      // and a second pass through the same one would not start from the beginning.
      auto single = runningPlugin(blockSize);
      auto dual = runningPlugin(blockSize);
      ASSERT_EQ(setArrangement(*single, a.inputs, a.outputs), 1);
      ASSERT_EQ(setArrangement(*dual, a.inputs, a.outputs), 1);

      HostChannels<float> f(input, a.inputs, a.outputs);
      single->processReplacing(f.inPointers.get(), f.outPointers.get(),
                               static_cast<int32_t>(kFrames));
      HostChannels<double> d(input, a.inputs, a.outputs);
      dual->processDouble(d.inPointers.get(), d.outPointers.get(), static_cast<int32_t>(kFrames));

      // Each connected output must carry the same sound as the full two-channel reference, even
      // when just one input is connected.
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
  // One block of voice puts the same history into both instances. With a delay of 2047 frames, its
  // start comes out at frame 1983 of the next call, inside the 3000 compared.
  narrowed->processReplacing(voiceIn, outputs, kBlockSize);
  silenced->processReplacing(voiceIn, wantOutputs, kBlockSize);

  ASSERT_EQ(setArrangement(*narrowed, 0, 2), 1);
  // The input array may be null here because no input is connected; the block still has to be
  // processed, unlike in the test of missing arrays with both inputs in use.
  narrowed->processReplacing(nullptr, outputs, static_cast<int32_t>(kFrames));
  silenced->processReplacing(silentIn, wantOutputs, static_cast<int32_t>(kFrames));
  // The second call wrote from the start of the same buffers, so the comparison covers that call
  // and not the first block.
  EXPECT_EQ(out0, want0);
  EXPECT_EQ(out1, want1);
}

TEST_F(AudioPaths, ArrangementCountsAreClippedToTheDeclaredChannels) {
  auto plugin = runningPlugin();
  // The request is accepted but must come down to two and two: the arrays below have two entries,
  // and taking the counts literally would read past their ends.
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

// A null buffer inside the host's channel arrays is an unconnected channel:
// its input reads silence and its output is not written, in every callback.
TEST_F(AudioPaths, NullChannelPointersAreUnconnectedChannels) {
  enum class Callback { replacing, accumulating, doubleReplacing };
  const struct {
    const char* what;
    int nullChannel;  // 0, 1: that input; 2, 3: output 0, output 1
  } cases[] = {{"first input", 0}, {"second input", 1}, {"first output", 2}, {"second output", 3}};
  const std::vector<float> zeros(kFrames, 0.0f);
  for (Callback callback :
       {Callback::replacing, Callback::accumulating, Callback::doubleReplacing}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << c.what << " null, callback " << static_cast<int>(callback));
      // What the other channels must carry: the same callback with the null
      // input replaced by silence.
      const std::vector<float>& heard = c.nullChannel == 0 ? zeros : input;
      auto plugin = runningPlugin();
      auto reference = runningPlugin();
      ASSERT_NE(plugin, nullptr);
      ASSERT_NE(reference, nullptr);
      constexpr float kUntouched = -9.0f;
      HostChannels<double> d(input, 2, 2), want(heard, 2, 2);
      // Entries 0 and 1 are the inputs, 2 and 3 the outputs. Both sets of outputs start from the
      // same filler, which matters for accumulating, where it becomes part of the sum.
      std::vector<std::vector<float>> f(4, std::vector<float>(kFrames, kUntouched));
      std::vector<std::vector<float>> fWant(4, std::vector<float>(kFrames, kUntouched));
      f[0] = input, f[1] = input, fWant[0] = heard, fWant[1] = input;
      for (auto& channel : want.out) std::fill(channel.begin(), channel.end(), kUntouched);
      for (auto& channel : d.out) std::fill(channel.begin(), channel.end(), kUntouched);
      float* fIn[2] = {f[0].data(), f[1].data()};
      float* fOut[2] = {f[2].data(), f[3].data()};
      float* fWantIn[2] = {fWant[0].data(), fWant[1].data()};
      float* fWantOut[2] = {fWant[2].data(), fWant[3].data()};
      // These point at the arrays inside `d`, so clearing an entry disconnects the channel while
      // its buffer stays alive. Case 3 clears entry 3 - 2 = 1 of the outputs.
      double** dIn = d.inPointers.get();
      double** dOut = d.outPointers.get();
      (c.nullChannel < 2 ? fIn[c.nullChannel] : fOut[c.nullChannel - 2]) = nullptr;
      (c.nullChannel < 2 ? dIn[c.nullChannel] : dOut[c.nullChannel - 2]) = nullptr;
      const auto frames = static_cast<int32_t>(kFrames);
      switch (callback) {
        case Callback::replacing:
          plugin->processReplacing(fIn, fOut, frames);
          reference->processReplacing(fWantIn, fWantOut, frames);
          break;
        case Callback::accumulating:
          plugin->processAccumulating(fIn, fOut, frames);
          reference->processAccumulating(fWantIn, fWantOut, frames);
          break;
        case Callback::doubleReplacing:
          plugin->processDouble(dIn, dOut, frames);
          reference->processDouble(want.inPointers.get(), want.outPointers.get(), frames);
          break;
      }
      for (int out = 0; out < 2; ++out) {
        // The disconnected output was never handed to the plug-in, so it has nothing to compare.
        // Case 2 skips output 0; the input cases give -2 and -1 and skip neither output.
        if (out == c.nullChannel - 2) continue;
        if (callback == Callback::doubleReplacing) {
          EXPECT_EQ(d.out[out], want.out[out]) << "output " << out;
        } else {
          EXPECT_EQ(f[2 + out], fWant[2 + out]) << "output " << out;
        }
      }
    }
  }
}

TEST_F(AudioPaths, ZeroAndNegativeFrameCountsWriteNothing) {
  auto plugin = runningPlugin();
  float in[4] = {1, 2, 3, 4}, out0[4] = {7, 7, 7, 7}, out1[4] = {7, 7, 7, 7};
  float* inputs[2] = {in, in};
  float* outputs[2] = {out0, out1};
  plugin->processReplacing(inputs, outputs, 0);
  // A negative count has to be caught while it is still signed, since -5 converted to an unsigned
  // size would become a huge length.
  plugin->processReplacing(inputs, outputs, -5);
  for (float s : out0) EXPECT_EQ(s, 7.0f);
  for (float s : out1) EXPECT_EQ(s, 7.0f);
  // The instance must still report its usual delay for 44100 Hz after the empty calls.
  EXPECT_EQ(plugin->initialDelay(), 2047);
}

}  // namespace
}  // namespace shelltest
