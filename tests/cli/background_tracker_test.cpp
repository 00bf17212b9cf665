// A tracker fed on its own thread measures exactly what it measures fed in
// line, however the samples are cut, and what fails there reaches the caller.
#include "background_tracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "aubio_tracker.h"

namespace tonequiver::cli {
namespace {

// A sung-like tone gliding from 200 to 300 Hz with a pause in the middle.
std::vector<double> glide(double rate, size_t frames) {
  std::vector<double> samples(frames);
  double phase = 0.0;
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(frames);
    // Phase is a running sum of cycles because the pitch changes. The sine of t times the
    // momentary pitch would glide twice as fast.
    phase += (200.0 + 100.0 * t) / rate;
    // The silence covers about a tenth of the frames, some 4,410 of 44,100. Phase keeps advancing
    // through it, so the glide resumes at the pitch it would have reached.
    const bool pause = t > 0.45 && t < 0.55;
    samples[i] =
        pause ? 0.0 : 0.3 * std::sin(2.0 * M_PI * phase) + 0.1 * std::sin(6.0 * M_PI * phase);
  }
  return samples;
}

constexpr double kRate = 44100.0;

TEST(BackgroundTracker, MeasuresBitForBitWhatTheTrackerMeasuresInLine) {
  const std::vector<double> samples = glide(kRate, 44100);
  struct Case {
    size_t chunk;
    int64_t skip;
  };
  // The cuts differ on purpose: single samples, a skip ending inside the first chunk (2,047 of
  // 4,093, leaving 2,046), and a skip of 700 that swallows two chunks of 300 and 100 samples of
  // the third.
  for (const Case c : {Case{512, 0}, Case{1, 0}, Case{4093, 2047}, Case{300, 700}}) {
    SCOPED_TRACE(testing::Message() << "chunks of " << c.chunk << ", skip " << c.skip);
    AubioTracker inLine(kRate);
    inLine.process(samples.data() + c.skip, samples.size() - static_cast<size_t>(c.skip));
    BackgroundTracker beside([] { return std::make_unique<AubioTracker>(kRate); }, c.skip);
    for (size_t at = 0; at < samples.size(); at += c.chunk) {
      beside.process(samples.data() + at, std::min(c.chunk, samples.size() - at));
    }
    const std::vector<MeasuredPitch>& expected = inLine.measurements();
    const std::vector<MeasuredPitch>& got = beside.finished().measurements();
    ASSERT_EQ(got.size(), expected.size());
    // Without enough voiced readings, two trackers that found nothing would also agree.
    ASSERT_GT(std::count_if(expected.begin(), expected.end(),
                            [](const MeasuredPitch& m) { return m.voiced(); }),
              50);
    for (size_t i = 0; i < got.size(); ++i) {
      // Comparing bytes is stricter than ==: 0.0 and -0.0 differ, while a NaN matches an identical
      // NaN.
      ASSERT_EQ(std::memcmp(&got[i], &expected[i], sizeof(MeasuredPitch)), 0) << "reading " << i;
    }
  }
}

TEST(BackgroundTracker, AFailureOnItsThreadReachesTheCaller) {
  BackgroundTracker failing([]() -> std::unique_ptr<PitchTracker> {
    throw std::runtime_error("no tracker at this rate");
  });
  const std::vector<double> samples(1000, 0.0);
  // This call stands outside the expectation, so the failure has to wait for finished() to
  // surface.
  failing.process(samples.data(), samples.size());
  EXPECT_THROW(failing.finished(), std::runtime_error);
}

}  // namespace
}  // namespace tonequiver::cli
