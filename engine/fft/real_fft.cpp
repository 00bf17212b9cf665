// Fast Hartley transform (radix-4 decimation in time) and the fold that turns
// Hartley coefficients into cosine and sine parts.
//
// Every intermediate is stored as a float; products with sqrt(2) are formed in
// double and rounded to single. All tables are built by the constructor, so a
// transform does no trigonometry, no division and no allocation.
#include "real_fft.h"

#include <cmath>
#include <cstddef>

namespace tonequiver {

namespace {

constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kPi = 3.141592653589793;

float timesSqrt2(float v) {
  return static_cast<float>(kSqrt2 * static_cast<double>(v));
}

int32_t log2Of(int32_t n) {
  int32_t bits = 0;
  while ((int32_t{1} << bits) < n) ++bits;
  return bits;
}

// log2(n) mod 2 decides whether the first pass works on groups of 4 or of 8;
// the radix-4 stages then start at k1 = 4 or k1 = 8.
int32_t firstStageLog(int32_t n) {
  return log2Of(n) % 2 + 2;
}

// The general butterflies of one block of a radix-4 stage. Rotation j works on
// element j of the ascending runs up0 ... up3 (one per quarter, starting after
// its first element) and element -j of the descending runs dn0 ... dn3 (ending
// each quarter). The eight runs never overlap, which lets the loop vectorise.
void rotateQuarters(float* __restrict__ up0, float* __restrict__ up1, float* __restrict__ up2,
                    float* __restrict__ up3, float* __restrict__ dn0, float* __restrict__ dn1,
                    float* __restrict__ dn2, float* __restrict__ dn3,
                    const float* __restrict__ twiddles, int32_t count) {
  const float* __restrict__ c1 = twiddles;
  const float* __restrict__ s1 = c1 + count;
  const float* __restrict__ c2 = s1 + count;
  const float* __restrict__ s2 = c2 + count;
  for (int32_t j = 0; j < count; ++j) {
    float t = s2[j] * up1[j] - c2[j] * dn1[-j];
    float u = c2[j] * up1[j] + s2[j] * dn1[-j];
    const float f0 = up0[j] + u;
    const float f1 = up0[j] - u;
    const float g0 = dn0[-j] + t;
    const float g1 = dn0[-j] - t;

    t = s2[j] * up3[j] - c2[j] * dn3[-j];
    u = c2[j] * up3[j] + s2[j] * dn3[-j];
    const float f2 = up2[j] + u;
    const float f3 = up2[j] - u;
    const float g2 = dn2[-j] + t;
    const float g3 = dn2[-j] - t;

    t = s1[j] * f2 - c1[j] * g3;
    u = c1[j] * f2 + s1[j] * g3;
    up0[j] = f0 + u;
    up2[j] = f0 - u;
    dn1[-j] = g1 + t;
    dn3[-j] = g1 - t;

    t = c1[j] * g2 - s1[j] * f3;
    u = s1[j] * g2 + c1[j] * f3;
    dn0[-j] = g0 + u;
    dn2[-j] = g0 - u;
    up1[j] = f1 + t;
    up3[j] = f1 - t;
  }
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
  for (int32_t k = firstStageLog(n); (int32_t{4} << k) <= n; k += 2) {
    count += 4 * static_cast<size_t>((int32_t{1} << k) / 2 - 1);
  }
  twiddles_.reset(new float[count == 0 ? 1 : count]());
  float* stage = twiddles_.get();
  for (int32_t k = firstStageLog(n); (int32_t{4} << k) <= n; k += 2) {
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
}

void RealFft::butterflies(float* x) const {
  const int32_t n = size_;

  if (firstStageLog(n) == 2) {
    for (int32_t b = 0; b < n; b += 4) {
      float* v = x + b;
      const float f0 = v[0] + v[1];
      const float f1 = v[0] - v[1];
      const float f2 = v[2] + v[3];
      const float f3 = v[2] - v[3];
      v[0] = f0 + f2;
      v[1] = f1 + f3;
      v[2] = f0 - f2;
      v[3] = f1 - f3;
    }
  } else {
    for (int32_t b = 0; b < n; b += 8) {
      float* v = x + b;
      const float s1 = v[0] + v[1];
      const float d1 = v[0] - v[1];
      const float s2 = v[2] + v[3];
      const float d2 = v[2] - v[3];
      const float s3 = v[4] + v[5];
      const float d3 = v[4] - v[5];
      const float s4 = v[6] + v[7];
      const float d4 = v[6] - v[7];
      const float e0 = s1 + s2;
      const float e1 = s1 - s2;
      const float g0 = d1 + d2;
      const float g1 = d1 - d2;
      const float e2 = s3 + s4;
      const float e3 = s3 - s4;
      const float g2 = timesSqrt2(d3);
      const float g3 = timesSqrt2(d4);
      v[0] = e0 + e2;
      v[4] = e0 - e2;
      v[2] = e1 + e3;
      v[6] = e1 - e3;
      v[1] = g0 + g2;
      v[5] = g0 - g2;
      v[3] = g1 + g3;
      v[7] = g1 - g3;
    }
  }

  const float* stageTwiddles = twiddles_.get();
  for (int32_t k = firstStageLog(n); (int32_t{4} << k) <= n; k += 2) {
    const int32_t k1 = int32_t{1} << k;
    const int32_t k2 = 2 * k1;
    const int32_t k3 = 3 * k1;
    const int32_t k4 = 4 * k1;
    const int32_t kx = k1 / 2;
    for (int32_t b = 0; b < n; b += k4) {
      float* v = x + b;
      {
        const float f0 = v[0] + v[k1];
        const float f1 = v[0] - v[k1];
        const float f2 = v[k2] + v[k3];
        const float f3 = v[k2] - v[k3];
        v[0] = f0 + f2;
        v[k2] = f0 - f2;
        v[k1] = f1 + f3;
        v[k3] = f1 - f3;
      }
      {
        float* q = v + kx;
        const float g0 = q[0] + q[k1];
        const float g1 = q[0] - q[k1];
        const float g2 = timesSqrt2(q[k2]);
        const float g3 = timesSqrt2(q[k3]);
        q[0] = g0 + g2;
        q[k2] = g0 - g2;
        q[k1] = g1 + g3;
        q[k3] = g1 - g3;
      }
      // Element ii of each quarter pairs with its mirror k1 - ii.
      rotateQuarters(v + 1, v + k1 + 1, v + k2 + 1, v + k3 + 1, v + k1 - 1, v + k2 - 1, v + k3 - 1,
                     v + k4 - 1, stageTwiddles, kx - 1);
    }
    stageTwiddles += 4 * (kx - 1);
  }
}

void RealFft::hartleyTransform(float* x) const {
  for (int32_t i = 0; i < size_; ++i) {
    const uint32_t r = bitReversed_[static_cast<size_t>(i)];
    if (static_cast<uint32_t>(i) < r) {
      const float tmp = x[i];
      x[i] = x[r];
      x[r] = tmp;
    }
  }
  butterflies(x);
}

// The copy into the work array and the bit-reversal permutation are one pass.
void RealFft::forward(const float* input, float* re, float* im) {
  const int32_t n = size_;
  const int32_t half = n / 2;
  float* x = workBuf_.get();
  const uint32_t* reversed = bitReversed_.get();
  for (int32_t i = 0; i < n; ++i) x[reversed[i]] = input[i];
  butterflies(x);

  // H[k] and H[n - k] hold the cosine part plus and minus the sine part.
  re[0] = x[0];
  im[0] = 0.0f;
  for (int32_t j = 1; j < half; ++j) {
    const float a = x[j];
    const float b = x[n - j];
    re[j] = (a + b) * 0.5f;
    im[j] = (a - b) * 0.5f;
  }
  re[half] = x[half];
  im[half] = 0.0f;
}

// Packing, unfolding and the bit-reversal permutation are one pass.
void RealFft::inverse(const float* re, const float* im, float* output) {
  const int32_t n = size_;
  const int32_t half = n / 2;
  float* x = workBuf_.get();
  const uint32_t* reversed = bitReversed_.get();
  x[reversed[0]] = re[0];
  x[reversed[half]] = re[half];
  for (int32_t j = 1; j < half; ++j) {
    x[reversed[j]] = re[j] + im[j];
    x[reversed[n - j]] = re[j] - im[j];
  }
  butterflies(x);
  for (int32_t i = 0; i < n; ++i) output[i] = x[i];
}

}  // namespace tonequiver
