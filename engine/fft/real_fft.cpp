// Real FFT built on the fast Hartley transform: the tables of one size, made
// once, and the member transforms on the path the engine runs now (the
// passes are in real_fft_passes.cpp). All tables are built by the
// constructor, so a transform does no trigonometry, no division and no
// allocation.
#include "real_fft.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "vector_path.h"

namespace tonequiver {

#if defined(TONEQUIVER_WIDE_VECTOR_PATHS)
namespace v3 {
void hartleyPasses(const RealFftTables& tables, float* x);
void forwardPasses(const RealFftTables& tables, float* work, const float* input, float* re,
                   float* im);
void inversePasses(const RealFftTables& tables, float* work, const float* re, const float* im,
                   float* output);
}  // namespace v3
namespace v4 {
void hartleyPasses(const RealFftTables& tables, float* x);
void forwardPasses(const RealFftTables& tables, float* work, const float* input, float* re,
                   float* im);
void inversePasses(const RealFftTables& tables, float* work, const float* re, const float* im,
                   float* output);
}  // namespace v4
#endif

namespace {

constexpr double kPi = 3.141592653589793;

// The passes of each build, named for the member transforms below.
struct PlainPasses {
  static constexpr auto& hartley = hartleyPasses;
  static constexpr auto& forward = forwardPasses;
  static constexpr auto& inverse = inversePasses;
};
#if defined(TONEQUIVER_WIDE_VECTOR_PATHS)
struct Avx2Passes {
  static constexpr auto& hartley = v3::hartleyPasses;
  static constexpr auto& forward = v3::forwardPasses;
  static constexpr auto& inverse = v3::inversePasses;
};
struct Avx512Passes {
  static constexpr auto& hartley = v4::hartleyPasses;
  static constexpr auto& forward = v4::forwardPasses;
  static constexpr auto& inverse = v4::inversePasses;
};
#endif

// Outside the block, any thread: `run` given the passes of the path the
// engine runs now.
template <typename Run>
void onActivePath(Run run) {
#if defined(TONEQUIVER_WIDE_VECTOR_PATHS)
  switch (activeVectorPath()) {
    case VectorPath::kAvx512:
      return run(Avx512Passes{});
    case VectorPath::kAvx2:
      return run(Avx2Passes{});
    case VectorPath::kSse2:
      break;
  }
#endif
  run(PlainPasses{});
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

void RealFft::hartleyTransform(float* x) const {
  onActivePath([&](auto passes) { passes.hartley(tables(), x); });
}

void RealFft::forward(const float* input, float* re, float* im) {
  onActivePath([&](auto passes) { passes.forward(tables(), work(), input, re, im); });
}

void RealFft::inverse(const float* re, const float* im, float* output) {
  onActivePath([&](auto passes) { passes.inverse(tables(), work(), re, im, output); });
}

}  // namespace tonequiver
