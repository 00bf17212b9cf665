// Real FFT built on the fast Hartley transform: the tables of one size, made
// once, and the choice of the vector path whose passes transform
// (real_fft_lanes.cpp). All tables are built by the constructor, so a
// transform does no trigonometry, no division and no allocation.
#include "real_fft.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "vector_path.h"

namespace tonequiver {

namespace sse2 {
extern const RealFftSteps kRealFftSteps;
}
#if defined(TONEQUIVER_WIDE_VECTOR_PATHS)
namespace avx2 {
extern const RealFftSteps kRealFftSteps;
}
namespace avx512 {
extern const RealFftSteps kRealFftSteps;
}
#endif

namespace {

constexpr double kPi = 3.141592653589793;

// Any thread: the passes of the path that runs now.
const RealFftSteps& activeSteps() {
#if defined(TONEQUIVER_WIDE_VECTOR_PATHS)
  return builtFor(activeVectorPath(), sse2::kRealFftSteps, &avx2::kRealFftSteps,
                  &avx512::kRealFftSteps);
#else
  return builtFor<RealFftSteps>(activeVectorPath(), sse2::kRealFftSteps, nullptr, nullptr);
#endif
}

}  // namespace

// setup only: allocates
RealFft::RealFft(int32_t n)
    : size_(n),
      binCount_(n / 2 + 1),
      workBuf_(new float[static_cast<size_t>(n)]()),
      bitReversed_(new uint32_t[static_cast<size_t>(n)]()) {
  const int32_t bits = log2Of(n);
  for (int32_t i = 0; i < n; ++i) {
    uint32_t reversed = 0;
    for (int32_t b = 0; b < bits; ++b) {
      reversed = (reversed << 1) | ((static_cast<uint32_t>(i) >> b) & 1u);
    }
    bitReversed_[static_cast<size_t>(i)] = reversed;
  }

  // Stage K has k1 = 2^K and needs the angles pi * ii / (2 k1), ii = 1 ... k1/2 - 1.
  size_t count = 0;
  for (int32_t k = firstStageLog(n); stageFits(k, n); k += 2) {
    count += 4 * static_cast<size_t>((int32_t{1} << k) / 2 - 1);
  }
  twiddles_.reset(new float[count == 0 ? 1 : count]());
  float* stage = twiddles_.get();
  for (int32_t k = firstStageLog(n); stageFits(k, n); k += 2) {
    const int32_t k1 = int32_t{1} << k;
    const int32_t rotations = k1 / 2 - 1;
    float* c1 = stage;
    float* s1 = c1 + rotations;
    float* c2 = s1 + rotations;
    float* s2 = c2 + rotations;
    for (int32_t j = 0; j < rotations; ++j) {
      const double angle = kPi * static_cast<double>(j + 1) / static_cast<double>(2 * k1);
      c1[j] = static_cast<float>(std::cos(angle));
      s1[j] = static_cast<float>(std::sin(angle));
      c2[j] = c1[j] * c1[j] - s1[j] * s1[j];
      s2[j] = 2.0f * c1[j] * s1[j];
    }
    stage += 4 * rotations;
  }

  laneBlock_ = int32_t{1} << firstStageLog(n);
  while (laneBlock_ * 4 <= kMaxLaneBlock) laneBlock_ *= 4;
  if (4 * laneBlock_ > n) laneBlock_ = 0;  // too short to fill four lanes
}

RealFftTables RealFft::tables() const {
  return {size_, bitReversed_.get(), twiddles_.get(), laneBlock_};
}

void RealFft::hartleyTransform(float* x) const {
  activeSteps().hartley(tables(), x);
}

void RealFft::forward(const float* input, float* re, float* im) {
  activeSteps().forward(tables(), workBuf_.get(), input, re, im);
}

void RealFft::inverse(const float* re, const float* im, float* output) {
  activeSteps().inverse(tables(), workBuf_.get(), re, im, output);
}

}  // namespace tonequiver
