// The audio path through the plug-in: no heap allocation, and the caller's
// floating-point mode comes back unchanged.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <vector>

#include "allocation_counter.h"
#include "plugin_host.h"

namespace {

constexpr int32_t kBlock = 512;

// A failed load gives null without recording a failure, so callers assert on the result before
// using it. Rate and block size are set before resume switches processing on.
std::unique_ptr<vsthost::Plugin> openPlugin(double rate) {
  std::string error;
  auto plugin = vsthost::Plugin::load(TONEQUIVER_PLUGIN_PATH, error);
  if (!plugin) return nullptr;
  plugin->open();
  plugin->setSampleRate(rate);
  plugin->setBlockSize(kBlock);
  plugin->resume();
  return plugin;
}

// A loud harmonic note, then silence: the tail exercises the decaying states.
std::vector<double> noteThenSilence(size_t length, double rate) {
  std::vector<double> signal(length, 0.0);
  for (size_t i = 0; i < length / 2; ++i) {
    const double t = static_cast<double>(i) / rate;
    for (int k = 1; k <= 6; ++k) signal[i] += 0.8 / k * std::sin(2.0 * M_PI * 196.0 * k * t);
  }
  return signal;
}

TEST(RealTime, AudioPathMakesNoHeapAllocation) {
  if (!allocation_counter::available()) GTEST_SKIP() << "sanitizer allocator in use";
  for (double rate : {44100.0, 96000.0}) {
    auto plugin = openPlugin(rate);
    ASSERT_NE(plugin, nullptr);
    // Hard tune, so that every stage of the engine is busy.
    for (int32_t note = 3; note <= 14; ++note) plugin->setParameter(note, 1.0f);
    // These are VST positions in 0..1, not port values, so 1.0 is the top of the parameter's
    // range.
    plugin->setParameter(15, 1.0f);
    plugin->setParameter(19, 0.5f);  // LFO depth

    const auto input = noteThenSilence(static_cast<size_t>(rate), rate);
    // The counter covers the whole process, so the test's own buffers have to exist before
    // counting starts; a vector created inside the loop would be counted too.
    std::vector<double> left(kBlock), right(kBlock), in2(kBlock, 0.0);
    std::vector<float> leftF(kBlock), rightF(kBlock), inF(kBlock), in2F(kBlock, 0.0f);
    double* outs[] = {left.data(), right.data()};
    float* outsF[] = {leftF.data(), rightF.data()};

    allocation_counter::start();
    // Whole steps only: at 44100 Hz the loop makes 86 of them, up to frame 44032, and leaves the
    // last 68 frames out.
    for (size_t start = 0; start + kBlock <= input.size(); start += kBlock) {
      // Every third block has 512 frames and the others 170. The input still advances by 512, so
      // short blocks skip samples, which doesn't matter here because the sound isn't checked.
      const int32_t frames = (start / kBlock) % 3 == 0 ? kBlock : kBlock / 3;
      double* ins[] = {const_cast<double*>(input.data() + start), in2.data()};
      plugin->processDouble(ins, outs, frames);
      for (int32_t i = 0; i < frames; ++i) inF[i] = static_cast<float>(input[start + i]);
      float* insF[] = {inF.data(), in2F.data()};
      plugin->processReplacing(insF, outsF, frames);
      plugin->processAccumulating(insF, outsF, frames);
    }
    EXPECT_EQ(allocation_counter::stop(), 0u) << "at " << rate << " Hz";
  }
}

// Note events before every block: taken, ordered and played without the heap.
// The host's own list is built before counting, as a host keeps its lists.
TEST(RealTime, NoteEventsMakeNoHeapAllocation) {
  if (!allocation_counter::available()) GTEST_SKIP() << "sanitizer allocator in use";
  auto plugin = openPlugin(44100.0);
  ASSERT_NE(plugin, nullptr);
  const auto input = noteThenSilence(44100, 44100.0);
  std::vector<double> left(kBlock), right(kBlock), in2(kBlock, 0.0);
  double* outs[] = {left.data(), right.data()};
  std::vector<vsthost::MidiMessage> events(4);
  plugin->sendMidi(events);

  allocation_counter::start();
  for (size_t start = 0; start + kBlock <= input.size(); start += kBlock) {
    const auto key = static_cast<uint8_t>(48 + (start / kBlock) % 24);
    // Out of order on purpose, and the last one past the block's end.
    events[0] = {300, {0x90, key, 100}};
    events[1] = {100, {0xE0, 0x00, static_cast<uint8_t>(start % 128)}};
    events[2] = {kBlock - 1, {0x90, static_cast<uint8_t>(key + 3), 90}};
    events[3] = {kBlock + 40, {0x80, key, 0}};
    plugin->sendMidi(events);
    double* ins[] = {const_cast<double*>(input.data() + start), in2.data()};
    plugin->processDouble(ins, outs, kBlock);
  }
  EXPECT_EQ(allocation_counter::stop(), 0u);
}

TEST(RealTime, CallersFloatingPointModeIsRestored) {
  auto plugin = openPlugin(44100.0);
  ASSERT_NE(plugin, nullptr);
  const auto input = noteThenSilence(4 * kBlock, 44100.0);
  std::vector<double> left(kBlock), right(kBlock), in2(kBlock, 0.0);
  double* outs[] = {left.data(), right.data()};
  // This register holds the rounding and flush-to-zero modes and also the sticky exception flags.
  // Comparing it whole means that flags raised by the audio arithmetic have to be put back as
  // well.
  const unsigned int before = _mm_getcsr();
  for (size_t start = 0; start < input.size(); start += kBlock) {
    double* ins[] = {const_cast<double*>(input.data() + start), in2.data()};
    plugin->processDouble(ins, outs, kBlock);
    // Checked after each of the four blocks, two with the note and two with silence, so the first
    // block that changes the mode ends the test.
    ASSERT_EQ(_mm_getcsr(), before);
  }
}

}  // namespace
