// The block driver: delays, channels, block-size invariance, hop schedule.
#include "block_driver.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "correction_engine.h"
#include "test_signals.h"

namespace tonequiver {
namespace {

// Feeds a CorrectionEngine through processBlock in blocks of chosen sizes and compares its output
// and inner state, mostly for exact equality. run cuts a signal into blocks and collects both
// channels, while tests that must see the state between samples call processBlock with one frame
// at a time. The fixture sets up its engine before each test; parameters are then set directly on
// the engine before the blocks they should affect.
constexpr uint32_t kRate = 44100;

std::vector<double> voiceLike(size_t length) {
  return test::widened(test::voiceLike(length));
}

struct Output {
  std::vector<double> left, right;
};

// The last block takes what is left: 6000 samples in blocks of 512 make 11 full ones and one of
// 368. blockSize must be above 0, or start would never advance. The output is as long as the
// input, so the final samples still inside the delay are not collected.
Output run(CorrectionEngine& engine, const std::vector<double>& input, size_t blockSize) {
  Output out{std::vector<double>(input.size()), std::vector<double>(input.size())};
  for (size_t start = 0; start < input.size(); start += blockSize) {
    const size_t frames = std::min(blockSize, input.size() - start);
    processBlock(engine, input.data() + start, out.left.data() + start, out.right.data() + start,
                 static_cast<uint32_t>(frames));
  }
  return out;
}

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override { setupEngine(engine, kRate); }
  CorrectionEngine engine;
};

TEST_F(DriverTest, MixZeroIsTheInputDelayedByTheReportedLatency) {
  for (int formant : {0, 1}) {
    // Set up again for each formant setting, because the check expects silence at the start, not
    // the tail of the previous round.
    setupEngine(engine, kRate);
    engine.paramMix = 0.0f;
    engine.paramFormantCorrection = formant;
    const auto input = voiceLike(6000);
    const Output out = run(engine, input, 512);
    // With a buffer of 2048 this is 2047: the first input sample comes out at index 2047, with
    // zeros before it.
    const size_t delay = engine.bufSize - 1;
    for (size_t i = 0; i < input.size(); ++i) {
      // The expected value is rounded to single precision and back, as the comparison is exact and
      // allows no rounding difference.
      const double expected =
          i < delay ? 0.0 : static_cast<double>(static_cast<float>(input[i - delay]));
      ASSERT_EQ(out.right[i], expected) << "formant " << formant << " sample " << i;
      ASSERT_EQ(out.left[i], out.right[i]);
    }
  }
}

TEST_F(DriverTest, OutputIsTheSameForAnyBlockSize) {
  const auto input = voiceLike(3 * kRate / 2);
  std::vector<Output> outputs;
  // One sample, a size that does not divide the hop of 512, and one longer than the whole buffer
  // of 2048.
  for (size_t blockSize : {1, 100, 4096}) {
    // A fresh engine each time: a new setup keeps the pitch fields it found.
    CorrectionEngine fresh;
    setupEngine(fresh, kRate);
    fresh.paramNotes[3] = 1;  // C snaps
    fresh.paramStrength = 1.0f;
    outputs.push_back(run(fresh, input, blockSize));
  }
  double energy = 0.0;
  for (size_t i = 0; i < input.size(); ++i) {
    ASSERT_EQ(outputs[1].right[i], outputs[0].right[i]) << i;
    ASSERT_EQ(outputs[2].right[i], outputs[0].right[i]) << i;
    ASSERT_EQ(outputs[0].left[i], outputs[0].right[i]) << i;
    energy += outputs[0].right[i] * outputs[0].right[i];
  }
  // Guards against a silent engine, whose outputs would also agree for every block size.
  EXPECT_GT(energy, 1.0);
}

TEST_F(DriverTest, HopRunsEveryQuarterBufferWhateverTheBlocks) {
  // The LFO phase advances once per analysis hop, so its changes mark the hops.
  const auto input = voiceLike(2600);
  std::vector<size_t> hopSamples;
  float lastPhase = engine.target.lfoPhase;
  double left, right;
  for (size_t i = 0; i < input.size(); ++i) {
    // One frame per call pins each phase change to the exact sample that caused it.
    processBlock(engine, &input[i], &left, &right, 1);
    if (engine.target.lfoPhase != lastPhase) hopSamples.push_back(i);
    lastPhase = engine.target.lfoPhase;
  }
  // A hop is 2048 / 4 = 512 samples and runs on its last one, so the first is at index 511; a
  // sixth would come at 3071, past the input.
  EXPECT_EQ(hopSamples, (std::vector<size_t>{511, 1023, 1535, 2047, 2559}));
}

// Calls of one sample whiten each sample some calls later; a grain captured
// in the meantime must still copy every sample's whitened value. The
// reference records its stages, which whitens every sample at its own call.
TEST_F(DriverTest, AGrainCapturedBetweenCallsOfOneSampleHoldsTheWholeWhitenedHistory) {
  const auto input = voiceLike(3 * engine.bufSize);
  CorrectionEngine reference;
  setupEngine(reference, kRate);
  double left, right;
  StageFrame frame;
  size_t captures = 0;
  for (size_t i = 0; i < input.size(); ++i) {
    const double phase = engine.shifter.inPhase;
    processBlock(engine, &input[i], &left, &right, 1);
    processBlock(reference, &input[i], &left, &right, 1, &frame);
    // inPhase falls only when it wraps, which is when a grain is captured; other samples have
    // nothing to compare.
    if (engine.shifter.inPhase >= phase) continue;
    ++captures;
    for (uint32_t j = 0; j < engine.bufSize; ++j) {
      // Comparing bit patterns tells 0.0 from -0.0, which a float comparison would take as equal.
      ASSERT_EQ(std::bit_cast<uint32_t>(engine.shifter.grainBuf[j]),
                std::bit_cast<uint32_t>(reference.shifter.grainBuf[j]))
          << "sample " << i << ", grain slot " << j;
    }
  }
  // Without enough captures the loop would pass having compared little; over 6144 samples this
  // asks for one about every 290.
  EXPECT_GT(captures, 20u);
}

TEST_F(DriverTest, FormantCorrectionOffKeepsTheRawInputForTheShifter) {
  engine.paramFormantCorrection = 0;
  // 3000 samples are more than the buffer's 2048 slots, so the comparison covers input rather than
  // slots left from setup.
  const auto input = voiceLike(3000);
  run(engine, input, 256);
  for (uint32_t i = 0; i < engine.bufSize; ++i) {
    ASSERT_EQ(engine.whitenedBuf[i], engine.inBuf[i]) << i;
  }
  EXPECT_EQ(engine.synthesis.formantMute, 0.0f);
}

TEST_F(DriverTest, EmptyBlockOnlyTakesTheReferenceAndReportsLatency) {
  struct Sink : LatencySink {
    void declareLatency(int32_t samples) override { last = samples; }
    // Starts at -1 so that a missing call cannot be mistaken for a reported latency.
    int32_t last = -1;
  } sink;
  engine.latencySink = &sink;
  engine.paramRefA = 445.0f;
  // With zero frames the null buffers must not be read or written, and the checks below want the
  // read, write and grain positions unmoved.
  processBlock(engine, static_cast<const double*>(nullptr), nullptr, nullptr, 0);
  EXPECT_EQ(sink.last, 2047);
  EXPECT_EQ(engine.refA, 445.0f);
  EXPECT_EQ(engine.inWrite, 0u);
  EXPECT_EQ(engine.outRead, 0u);
  EXPECT_EQ(engine.shifter.inPhase, 0.0);
}

TEST_F(DriverTest, NonFiniteInputSamplesAreTakenAsSilence) {
  // Fully dry output is the delayed input, so each bad sample can be found again at its own index
  // plus the delay.
  engine.paramMix = 0.0f;
  std::vector<double> input(4000, 0.25);
  input[10] = std::numeric_limits<double>::quiet_NaN();
  input[11] = std::numeric_limits<double>::infinity();
  input[12] = -std::numeric_limits<double>::infinity();
  input[13] = 1e300;  // finite as a double, but not as a single-precision sample
  const Output out = run(engine, input, 512);
  const size_t delay = engine.bufSize - 1;
  for (size_t i = 10; i <= 13; ++i) EXPECT_EQ(out.right[i + delay], 0.0) << i;
  // The sample right after the bad ones, at 14 + 2047 = 2061, must be intact, so nothing spreads
  // from them; 0.25 is exact in single precision.
  EXPECT_EQ(out.right[14 + delay], 0.25);
}

}  // namespace
}  // namespace tonequiver
