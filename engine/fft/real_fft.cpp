// Fast Hartley transform (radix-4 decimation in time) and the fold that turns
// Hartley coefficients into cosine and sine parts.
//
// Every intermediate is stored as a float; products with sqrt(2) are formed in
// double and rounded to single. All tables are built by the constructor, so a
// transform does no trigonometry, no division and no allocation.
//
// Speed: where the compiler offers vectors of four floats, the first pass and
// the short radix-4 stages run on four blocks at once (one block per lane,
// read straight into the lanes in bit-reversed order), and the long stages run
// four butterflies of one block at once.
// Each lane performs exactly the single-precision operations of the scalar
// code, so the results do not depend on the path taken.
#include "real_fft.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "float_lanes.h"

namespace tonequiver {

namespace {

constexpr double kPi = 3.141592653589793;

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

// True while the radix-4 stage with k1 = 2^k fits into a transform of n points.
bool stageFits(int32_t k, int32_t n) {
  return (int32_t{4} << k) <= n;
}

// The butterflies are written once for float and for four floats; they must
// be inlined into their loops to keep the values in registers.
#if defined(__GNUC__)
#define TONEQUIVER_FFT_INLINE inline __attribute__((always_inline))
#else
#define TONEQUIVER_FFT_INLINE inline
#endif

#if defined(__GNUC__) && defined(__has_builtin)
#if __has_builtin(__builtin_shufflevector) && __has_builtin(__builtin_convertvector)
#define TONEQUIVER_FFT_VECTORS 1
#endif
#endif

TONEQUIVER_FFT_INLINE float timesSqrt2(float v) {
  return static_cast<float>(1.4142135623730951 * static_cast<double>(v));
}

#ifdef TONEQUIVER_FFT_VECTORS
using lanes::Float4;
using lanes::load4;
using lanes::store4;
using lanes::transpose4;
using Double4 = double __attribute__((vector_size(32)));

TONEQUIVER_FFT_INLINE Float4 splat(float v, Float4) {
  return Float4{v, v, v, v};
}
TONEQUIVER_FFT_INLINE Float4 timesSqrt2(Float4 v) {
  return __builtin_convertvector(1.4142135623730951 * __builtin_convertvector(v, Double4), Float4);
}
TONEQUIVER_FFT_INLINE Float4 reversed(Float4 v) {
  return __builtin_shufflevector(v, v, 3, 2, 1, 0);
}
// The four floats ending at p, last one first: the mirrors of four ascending elements.
TONEQUIVER_FFT_INLINE Float4 load4Down(const float* p) {
  return reversed(load4(p - 3));
}
TONEQUIVER_FFT_INLINE void store4Down(float* p, Float4 v) {
  store4(p - 3, reversed(v));
}

// From `length` lanes back to four consecutive blocks of `length` floats at x:
// lane l of lanes[m] becomes x[l * length + m].
void lanesToBlocks(Float4* lanes, int32_t length, float* x) {
  for (int32_t m = 0; m < length; m += 4) {
    Float4 r0 = lanes[m], r1 = lanes[m + 1], r2 = lanes[m + 2], r3 = lanes[m + 3];
    transpose4(r0, r1, r2, r3);
    store4(x + m, r0);
    store4(x + length + m, r1);
    store4(x + 2 * length + m, r2);
    store4(x + 3 * length + m, r3);
  }
}

// Longest block the lane path transforms: the first pass and the radix-4
// stages up to blocks of 256 (128 when the stages start at k1 = 8).
constexpr int32_t kMaxLaneBlock = 256;
#endif

// First pass on groups of four (p = 0) or eight (p = 1) elements. V is float,
// or Float4 holding four blocks side by side.
template <typename V>
void firstPass(V* x, int32_t n) {
  if (firstStageLog(n) == 2) {
    for (int32_t b = 0; b < n; b += 4) {
      V* v = x + b;
      const V f0 = v[0] + v[1];
      const V f1 = v[0] - v[1];
      const V f2 = v[2] + v[3];
      const V f3 = v[2] - v[3];
      v[0] = f0 + f2;
      v[1] = f1 + f3;
      v[2] = f0 - f2;
      v[3] = f1 - f3;
    }
    return;
  }
  for (int32_t b = 0; b < n; b += 8) {
    V* v = x + b;
    const V s1 = v[0] + v[1];
    const V d1 = v[0] - v[1];
    const V s2 = v[2] + v[3];
    const V d2 = v[2] - v[3];
    const V s3 = v[4] + v[5];
    const V d3 = v[4] - v[5];
    const V s4 = v[6] + v[7];
    const V d4 = v[6] - v[7];
    const V e0 = s1 + s2;
    const V e1 = s1 - s2;
    const V g0 = d1 + d2;
    const V g1 = d1 - d2;
    const V e2 = s3 + s4;
    const V e3 = s3 - s4;
    const V g2 = timesSqrt2(d3);
    const V g3 = timesSqrt2(d4);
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

// One general butterfly: two rotations by the double angle, then two by the
// single angle, on the elements i, i + k1, i + k2, i + k3 (the a's) and their
// mirrors g, g + k1, g + k2, g + k3 (the b's).
template <typename V>
TONEQUIVER_FFT_INLINE void generalButterfly(V& a0, V& a1, V& a2, V& a3, V& b0, V& b1, V& b2, V& b3,
                                            V c1, V s1, V c2, V s2) {
  V t = s2 * a1 - c2 * b1;
  V u = c2 * a1 + s2 * b1;
  const V f0 = a0 + u;
  const V f1 = a0 - u;
  const V g0 = b0 + t;
  const V g1 = b0 - t;

  t = s2 * a3 - c2 * b3;
  u = c2 * a3 + s2 * b3;
  const V f2 = a2 + u;
  const V f3 = a2 - u;
  const V g2 = b2 + t;
  const V g3 = b2 - t;

  t = s1 * f2 - c1 * g3;
  u = c1 * f2 + s1 * g3;
  a0 = f0 + u;
  a2 = f0 - u;
  b1 = g1 + t;
  b3 = g1 - t;

  t = c1 * g2 - s1 * f3;
  u = s1 * g2 + c1 * f3;
  b0 = g0 + u;
  b2 = g0 - u;
  a1 = f1 + t;
  a3 = f1 - t;
}

// The general butterflies ii = 1 ... count of the block at v, four at a time
// where vectors exist. Butterfly ii pairs element ii of each quarter with its
// mirror k1 - ii; `twiddles` holds count values each of c1, s1, c2 and s2.
void generalButterflies(float* v, int32_t k1, const float* twiddles, int32_t count) {
  const float* c1 = twiddles;
  const float* s1 = c1 + count;
  const float* c2 = s1 + count;
  const float* s2 = c2 + count;
  // Ascending runs start after each quarter's first element, descending ones
  // end each quarter; the eight runs never overlap.
  float* const a0 = v + 1;
  float* const a1 = a0 + k1;
  float* const a2 = a1 + k1;
  float* const a3 = a2 + k1;
  float* const b0 = v + k1 - 1;
  float* const b1 = b0 + k1;
  float* const b2 = b1 + k1;
  float* const b3 = b2 + k1;
  int32_t j = 0;
#ifdef TONEQUIVER_FFT_VECTORS
  for (; j + 4 <= count; j += 4) {
    Float4 x0 = load4(a0 + j), x1 = load4(a1 + j), x2 = load4(a2 + j), x3 = load4(a3 + j);
    Float4 y0 = load4Down(b0 - j), y1 = load4Down(b1 - j), y2 = load4Down(b2 - j),
           y3 = load4Down(b3 - j);
    generalButterfly(x0, x1, x2, x3, y0, y1, y2, y3, load4(c1 + j), load4(s1 + j), load4(c2 + j),
                     load4(s2 + j));
    store4(a0 + j, x0);
    store4(a1 + j, x1);
    store4(a2 + j, x2);
    store4(a3 + j, x3);
    store4Down(b0 - j, y0);
    store4Down(b1 - j, y1);
    store4Down(b2 - j, y2);
    store4Down(b3 - j, y3);
  }
#endif
  for (; j < count; ++j) {
    generalButterfly(a0[j], a1[j], a2[j], a3[j], b0[-j], b1[-j], b2[-j], b3[-j], c1[j], s1[j],
                     c2[j], s2[j]);
  }
}

// The radix-4 stage with k1 = 2^k on n elements: per block of 4 k1, the
// zero-angle butterfly, the quarter-angle butterfly and the general ones.
template <typename V>
void radix4Stage(V* x, int32_t n, int32_t k, const float* twiddles) {
  const int32_t k1 = int32_t{1} << k;
  const int32_t k2 = 2 * k1;
  const int32_t k3 = 3 * k1;
  const int32_t k4 = 4 * k1;
  const int32_t kx = k1 / 2;
  for (int32_t b = 0; b < n; b += k4) {
    V* v = x + b;
    {
      const V f0 = v[0] + v[k1];
      const V f1 = v[0] - v[k1];
      const V f2 = v[k2] + v[k3];
      const V f3 = v[k2] - v[k3];
      v[0] = f0 + f2;
      v[k2] = f0 - f2;
      v[k1] = f1 + f3;
      v[k3] = f1 - f3;
    }
    {
      V* q = v + kx;
      const V g0 = q[0] + q[k1];
      const V g1 = q[0] - q[k1];
      const V g2 = timesSqrt2(q[k2]);
      const V g3 = timesSqrt2(q[k3]);
      q[0] = g0 + g2;
      q[k2] = g0 - g2;
      q[k1] = g1 + g3;
      q[k3] = g1 - g3;
    }
    if constexpr (std::is_same_v<V, float>) {
      generalButterflies(v, k1, twiddles, kx - 1);
    } else {
      const int32_t count = kx - 1;
      for (int32_t j = 0; j < count; ++j) {
        const int32_t i = 1 + j;
        const int32_t g = k1 - 1 - j;
        generalButterfly(v[i], v[i + k1], v[i + k2], v[i + k3], v[g], v[g + k1], v[g + k2],
                         v[g + k3], splat(twiddles[j], V{}), splat(twiddles[count + j], V{}),
                         splat(twiddles[2 * count + j], V{}), splat(twiddles[3 * count + j], V{}));
      }
    }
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

#ifdef TONEQUIVER_FFT_VECTORS
  laneBlock_ = int32_t{1} << firstStageLog(n);
  while (laneBlock_ * 4 <= kMaxLaneBlock) laneBlock_ *= 4;
  if (4 * laneBlock_ > n) laneBlock_ = 0;  // too short to fill four lanes
#endif
}

// The butterfly passes of the Hartley transform, on the already bit-reversed
// sequence read(0) ... read(n - 1), with the result in x. On the lane path each
// chunk of four blocks is read completely before it is written, so read may
// take its values from the same chunk of x; otherwise x is filled first.
template <typename Read>
void RealFft::transform(float* x, Read read) const {
  const int32_t n = size_;
  int32_t k = firstStageLog(n);
  const float* twiddles = twiddles_.get();
  // Twiddles of the stage with k1 = 2^k: k1/2 - 1 values each of c1, s1, c2, s2.
  auto twiddleCount = [](int32_t stageLog) { return 4 * ((int32_t{1} << stageLog) / 2 - 1); };

#ifdef TONEQUIVER_FFT_VECTORS
  if (laneBlock_ > 0) {
    // Four blocks side by side in the lanes; their stages share the twiddles.
    const int32_t length = laneBlock_;
    Float4 lanes[kMaxLaneBlock];
    for (int32_t c = 0; c < n; c += 4 * length) {
      for (int32_t m = 0; m < length; ++m) {
        const int32_t i = c + m;
        lanes[m] = Float4{read(i), read(i + length), read(i + 2 * length), read(i + 3 * length)};
      }
      firstPass(lanes, length);
      const float* stageTwiddles = twiddles;
      for (int32_t kk = k; stageFits(kk, length); kk += 2) {
        radix4Stage(lanes, length, kk, stageTwiddles);
        stageTwiddles += twiddleCount(kk);
      }
      lanesToBlocks(lanes, length, x + c);
    }
    for (; stageFits(k, length); k += 2) twiddles += twiddleCount(k);
  } else
#endif
  {
    for (int32_t i = 0; i < n; ++i) x[i] = read(i);
    firstPass(x, n);
  }

  for (; stageFits(k, n); k += 2) {
    radix4Stage(x, n, k, twiddles);
    twiddles += twiddleCount(k);
  }
}

void RealFft::hartleyTransform(float* x) const {
  const uint32_t* reversed = bitReversed_.get();
  for (int32_t i = 0; i < size_; ++i) {
    const uint32_t r = reversed[i];
    if (static_cast<uint32_t>(i) < r) {
      const float tmp = x[i];
      x[i] = x[r];
      x[r] = tmp;
    }
  }
  transform(x, [x](int32_t i) { return x[i]; });
}

// The bit-reversal permutation happens as the transform reads the input.
void RealFft::forward(const float* input, float* re, float* im) {
  const int32_t n = size_;
  const int32_t half = n / 2;
  float* x = workBuf_.get();
  const uint32_t* reversed = bitReversed_.get();
  transform(x, [input, reversed](int32_t i) { return input[reversed[i]]; });

  // H[k] and H[n - k] hold the cosine part plus and minus the sine part.
  re[0] = x[0];
  im[0] = 0.0f;
  int32_t j = 1;
#ifdef TONEQUIVER_FFT_VECTORS
  for (; j + 4 <= half; j += 4) {
    const Float4 a = load4(x + j);
    const Float4 b = load4Down(x + n - j);
    store4(re + j, (a + b) * 0.5f);
    store4(im + j, (a - b) * 0.5f);
  }
#endif
  for (; j < half; ++j) {
    const float a = x[j];
    const float b = x[n - j];
    re[j] = (a + b) * 0.5f;
    im[j] = (a - b) * 0.5f;
  }
  re[half] = x[half];
  im[half] = 0.0f;
}

// Pack and unfold into the work array, then transform straight into the
// output, permuting as the transform reads.
void RealFft::inverse(const float* re, const float* im, float* output) {
  const int32_t n = size_;
  const int32_t half = n / 2;
  float* x = workBuf_.get();
  x[0] = re[0];
  x[half] = re[half];
  int32_t j = 1;
#ifdef TONEQUIVER_FFT_VECTORS
  for (; j + 4 <= half; j += 4) {
    const Float4 a = load4(re + j);
    const Float4 b = load4(im + j);
    store4(x + j, a + b);
    store4Down(x + n - j, a - b);
  }
#endif
  for (; j < half; ++j) {
    x[j] = re[j] + im[j];
    x[n - j] = re[j] - im[j];
  }
  const uint32_t* reversed = bitReversed_.get();
  transform(output, [x, reversed](int32_t i) { return x[reversed[i]]; });
}

}  // namespace tonequiver
