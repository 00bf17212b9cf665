// Real FFT of a power-of-two length built on the fast Hartley transform.
//
// Conventions, which callers rely on:
//  - forward: n samples -> n/2 + 1 bins, re[k] = sum x[j] cos(2 pi jk/n),
//    im[k] = sum x[j] sin(2 pi jk/n) (the opposite sign of the usual DFT), with
//    im[0] = im[n/2] = 0 and no scaling;
//  - inverse: the matching synthesis without the 1/n factor, so
//    inverse(forward(x)) = n x; im[0] and im[n/2] are ignored.
// One object is used by one thread at a time; separate objects share nothing.
//
// The block's stages transform with forwardTransform, inverseTransform and
// hartleyTransform below, which run the passes of their own build (each
// vector path's block is a build of its own, level_namespace.h); the member
// functions, for setup, tests and measures, run those of the path the engine
// runs now.
#pragma once

#include <cstdint>
#include <memory>

#include "float_lanes.h"
#include "level_namespace.h"
#include "real_fft_steps.h"

namespace tonequiver {

class RealFft {
 public:
  // Setup only: allocates the work array. n is a power of two, 4 <= n <= 2^17.
  explicit RealFft(int32_t n);
  RealFft(const RealFft&) = delete;
  RealFft& operator=(const RealFft&) = delete;

  void forward(const float* input, float* re, float* im);
  // output must not overlap re or im.
  void inverse(const float* re, const float* im, float* output);

  // In place, unnormalised: H[k] = sum x[j] (cos + sin)(2 pi jk/n).
  void hartleyTransform(float* x) const;

  int32_t size() const { return size_; }
  int32_t binCount() const { return binCount_; }

  // What the passes read, and the array they work in. Inlined into every
  // build, so that no wide build emits a copy.
  TONEQUIVER_LANES_INLINE RealFftTables tables() const {
    return {size_, bitReversed_.get(), twiddles_.get(), laneBlock_};
  }
  TONEQUIVER_LANES_INLINE float* work() { return workBuf_.get(); }

 private:
  int32_t size_;
  int32_t binCount_;
  std::unique_ptr<float[]> workBuf_;
  std::unique_ptr<uint32_t[]> bitReversed_;  // index with its log2(n) bits reversed
  // Per radix-4 stage with k1/2 - 1 general butterflies, four runs of that
  // length: cos and sin of their angles, then of the double angles.
  std::unique_ptr<float[]> twiddles_;
  // Block length of the first stages run on blocks side by side; 0 when not.
  int32_t laneBlock_ = 0;
};

TONEQUIVER_OPEN_LEVEL_NAMESPACE
// The transforms of `fft` by the passes of the caller's build.
TONEQUIVER_LANES_INLINE void forwardTransform(RealFft& fft, const float* input, float* re,
                                              float* im) {
  forwardPasses(fft.tables(), fft.work(), input, re, im);
}
TONEQUIVER_LANES_INLINE void inverseTransform(RealFft& fft, const float* re, const float* im,
                                              float* output) {
  inversePasses(fft.tables(), fft.work(), re, im, output);
}
TONEQUIVER_LANES_INLINE void hartleyTransform(const RealFft& fft, float* x) {
  hartleyPasses(fft.tables(), x);
}
TONEQUIVER_CLOSE_LEVEL_NAMESPACE

}  // namespace tonequiver
