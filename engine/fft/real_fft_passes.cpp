// The passes of the fast Hartley transform (radix-4 decimation in time) and
// the fold that turns Hartley coefficients into cosine and sine parts. Each
// vector path's block runs its own build of them (level_namespace.h), with the
// float lanes of that build's width.
//
// Every intermediate is stored as a float; products with sqrt(2) are formed in
// double and rounded to single. The first pass and the short radix-4 stages
// run on as many blocks at once as the path's native width holds (one block
// per lane, read straight into the lanes in bit-reversed order), or on four
// when the transform is too short for that; the long stages and the fold run as
// many butterflies of one block at once as the path's native width holds
// (float_lanes.h), then four, then one. Each lane performs exactly the
// single-precision operations of the scalar code, so the results do not
// depend on the path taken.
#include <cstdint>
#include <type_traits>

#include "double_lanes.h"
#include "float_lanes.h"
#include "real_fft_steps.h"

namespace tonequiver {
TONEQUIVER_OPEN_LEVEL_NAMESPACE
namespace {

using lanes::Double4;
using lanes::Float4;
using lanes::FloatLanes;
using lanes::kFloatLanes;
using lanes::load;
using lanes::load4;
using lanes::loadDown;
using lanes::store;
using lanes::store4;
using lanes::storeDown;
using lanes::transpose4;

TONEQUIVER_LANES_INLINE float timesSqrt2(float v) {
  return static_cast<float>(1.4142135623730951 * static_cast<double>(v));
}
TONEQUIVER_LANES_INLINE Float4 timesSqrt2(Float4 v) {
  return __builtin_convertvector(1.4142135623730951 * __builtin_convertvector(v, Double4), Float4);
}
#if defined(__AVX__)
// The path's full width of floats, each product with sqrt(2) formed in double.
typedef double DoublesOfFloatLanes __attribute__((vector_size(2 * sizeof(FloatLanes))));
TONEQUIVER_LANES_INLINE FloatLanes timesSqrt2(FloatLanes v) {
  return __builtin_convertvector(
      1.4142135623730951 * __builtin_convertvector(v, DoublesOfFloatLanes), FloatLanes);
}
#endif
template <typename V>
TONEQUIVER_LANES_INLINE V splat(float v, V) {
  return lanes::broadcast<V>(v);
}

// From `length` lanes back to consecutive blocks of `length` floats at x, one
// per lane: lane l of lanes[m] becomes x[l * length + m]. Four lanes at a time
// are four rows of a transposition.
template <typename V>
void lanesToBlocks(const V* lanes, int32_t length, float* x) {
  constexpr int32_t kBlocks = sizeof(V) / sizeof(float);
  for (int32_t m = 0; m < length; m += 4) {
    const float* rows = reinterpret_cast<const float*>(lanes + m);
    for (int32_t q = 0; q < kBlocks; q += 4) {
      Float4 r0 = load4(rows + q), r1 = load4(rows + kBlocks + q),
             r2 = load4(rows + 2 * kBlocks + q), r3 = load4(rows + 3 * kBlocks + q);
      transpose4(r0, r1, r2, r3);
      store4(x + q * length + m, r0);
      store4(x + (q + 1) * length + m, r1);
      store4(x + (q + 2) * length + m, r2);
      store4(x + (q + 3) * length + m, r3);
    }
  }
}

// First pass on groups of four (p = 0) or eight (p = 1) elements. V is float,
// or a vector holding one block per lane side by side.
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
TONEQUIVER_LANES_INLINE void generalButterfly(V& a0, V& a1, V& a2, V& a3, V& b0, V& b1, V& b2,
                                              V& b3, V c1, V s1, V c2, V s2) {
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

// The general butterflies j, j + 1, ... of a block, as many as V holds at
// once: ascending runs from a0 ... a3, their mirrors descending from b0 ... b3.
template <typename V>
TONEQUIVER_LANES_INLINE void generalButterflies(float* const (&a)[4], float* const (&b)[4],
                                                const float* const (&twiddles)[4], int32_t j) {
  V x0 = load<V>(a[0] + j), x1 = load<V>(a[1] + j), x2 = load<V>(a[2] + j), x3 = load<V>(a[3] + j);
  V y0 = loadDown<V>(b[0] - j), y1 = loadDown<V>(b[1] - j), y2 = loadDown<V>(b[2] - j),
    y3 = loadDown<V>(b[3] - j);
  generalButterfly(x0, x1, x2, x3, y0, y1, y2, y3, load<V>(twiddles[0] + j),
                   load<V>(twiddles[1] + j), load<V>(twiddles[2] + j), load<V>(twiddles[3] + j));
  store(a[0] + j, x0);
  store(a[1] + j, x1);
  store(a[2] + j, x2);
  store(a[3] + j, x3);
  storeDown(b[0] - j, y0);
  storeDown(b[1] - j, y1);
  storeDown(b[2] - j, y2);
  storeDown(b[3] - j, y3);
}

// The general butterflies ii = 1 ... count of the block at v. Butterfly ii
// pairs element ii of each quarter with its mirror k1 - ii; `twiddles` holds
// count values each of c1, s1, c2 and s2.
void generalButterflies(float* v, int32_t k1, const float* twiddles, int32_t count) {
  const float* const rotations[4] = {twiddles, twiddles + count, twiddles + 2 * count,
                                     twiddles + 3 * count};
  // Ascending runs start after each quarter's first element, descending ones
  // end each quarter; the eight runs never overlap.
  float* const a[4] = {v + 1, v + 1 + k1, v + 1 + 2 * k1, v + 1 + 3 * k1};
  float* const b[4] = {v + k1 - 1, v + 2 * k1 - 1, v + 3 * k1 - 1, v + 4 * k1 - 1};
  int32_t j = 0;
  if constexpr (kFloatLanes > 4) {
    for (; j + kFloatLanes <= count; j += kFloatLanes) {
      generalButterflies<FloatLanes>(a, b, rotations, j);
    }
  }
  for (; j + 4 <= count; j += 4) generalButterflies<Float4>(a, b, rotations, j);
  for (; j < count; ++j) {
    generalButterfly(a[0][j], a[1][j], a[2][j], a[3][j], b[0][-j], b[1][-j], b[2][-j], b[3][-j],
                     rotations[0][j], rotations[1][j], rotations[2][j], rotations[3][j]);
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

// Twiddles of the stage with k1 = 2^k: k1/2 - 1 values each of c1, s1, c2, s2.
TONEQUIVER_LANES_INLINE int32_t twiddleCount(int32_t stageLog) {
  return 4 * ((int32_t{1} << stageLog) / 2 - 1);
}

// The first pass and the stages from k1 = 2^k that fit into blocks of
// `length`, on as many blocks side by side as V has lanes, chunk by chunk.
// Each chunk is read completely before it is written.
template <typename V, typename Read>
void blocksInLanes(int32_t n, int32_t length, int32_t k, const float* twiddles, float* x,
                   Read read) {
  constexpr int32_t kBlocks = sizeof(V) / sizeof(float);
  V lanes[kMaxLaneBlock];
  for (int32_t c = 0; c < n; c += kBlocks * length) {
    if constexpr (kBlocks == 4) {
      for (int32_t m = 0; m < length; ++m) {
        const int32_t i = c + m;
        lanes[m] = Float4{read(i), read(i + length), read(i + 2 * length), read(i + 3 * length)};
      }
    } else {
      // Straight into the lanes' memory: the first pass reads them long after.
      float* const values = reinterpret_cast<float*>(lanes);
      for (int32_t m = 0; m < length; ++m) {
        for (int32_t l = 0; l < kBlocks; ++l) values[m * kBlocks + l] = read(c + m + l * length);
      }
    }
    firstPass(lanes, length);
    const float* stageTwiddles = twiddles;
    for (int32_t kk = k; stageFits(kk, length); kk += 2) {
      radix4Stage(lanes, length, kk, stageTwiddles);
      stageTwiddles += twiddleCount(kk);
    }
    lanesToBlocks(lanes, length, x + c);
  }
}

// The butterfly passes of the Hartley transform, on the already bit-reversed
// sequence read(0) ... read(n - 1), with the result in x. On the lane path each
// chunk of blocks is read completely before it is written, so read may
// take its values from the same chunk of x; otherwise x is filled first.
template <typename Read>
void transform(const RealFftTables& tables, float* x, Read read) {
  const int32_t n = tables.size;
  int32_t k = firstStageLog(n);
  const float* twiddles = tables.twiddles;

  if (tables.laneBlock > 0) {
    // Blocks side by side in the lanes, as many as the path's width holds when
    // the transform has that many, otherwise four; their stages share the
    // twiddles.
    const int32_t length = tables.laneBlock;
    if (kFloatLanes > 4 && kFloatLanes * length <= n) {
      blocksInLanes<FloatLanes>(n, length, k, twiddles, x, read);
    } else {
      blocksInLanes<Float4>(n, length, k, twiddles, x, read);
    }
    for (; stageFits(k, length); k += 2) twiddles += twiddleCount(k);
  } else {
    for (int32_t i = 0; i < n; ++i) x[i] = read(i);
    firstPass(x, n);
  }

  for (; stageFits(k, n); k += 2) {
    radix4Stage(x, n, k, twiddles);
    twiddles += twiddleCount(k);
  }
}

void hartley(const RealFftTables& tables, float* x) {
  const uint32_t* reversed = tables.bitReversed;
  for (int32_t i = 0; i < tables.size; ++i) {
    const uint32_t r = reversed[i];
    if (static_cast<uint32_t>(i) < r) {
      const float tmp = x[i];
      x[i] = x[r];
      x[r] = tmp;
    }
  }
  transform(tables, x, [x](int32_t i) { return x[i]; });
}

// H[k] and H[n - k] hold the cosine part plus and minus the sine part, for k
// from j on in runs of V.
template <typename V>
TONEQUIVER_LANES_INLINE int32_t fold(const float* x, int32_t n, int32_t j, float* re, float* im) {
  constexpr int32_t kWidth = sizeof(V) / sizeof(float);
  for (; j + kWidth <= n / 2; j += kWidth) {
    const V a = load<V>(x + j);
    const V b = loadDown<V>(x + n - j);
    store(re + j, (a + b) * 0.5f);
    store(im + j, (a - b) * 0.5f);
  }
  return j;
}

// The bit-reversal permutation happens as the transform reads the input.
void forward(const RealFftTables& tables, float* x, const float* input, float* re, float* im) {
  const int32_t n = tables.size;
  const int32_t half = n / 2;
  const uint32_t* reversed = tables.bitReversed;
  transform(tables, x, [input, reversed](int32_t i) { return input[reversed[i]]; });

  re[0] = x[0];
  im[0] = 0.0f;
  int32_t j = fold<Float4>(x, n, fold<FloatLanes>(x, n, 1, re, im), re, im);
  for (; j < half; ++j) {
    const float a = x[j];
    const float b = x[n - j];
    re[j] = (a + b) * 0.5f;
    im[j] = (a - b) * 0.5f;
  }
  re[half] = x[half];
  im[half] = 0.0f;
}

// The unfold, for k from j on in runs of V.
template <typename V>
TONEQUIVER_LANES_INLINE int32_t unfold(const float* re, const float* im, int32_t n, int32_t j,
                                       float* x) {
  constexpr int32_t kWidth = sizeof(V) / sizeof(float);
  for (; j + kWidth <= n / 2; j += kWidth) {
    const V a = load<V>(re + j);
    const V b = load<V>(im + j);
    store(x + j, a + b);
    storeDown(x + n - j, a - b);
  }
  return j;
}

// Pack and unfold into the work array, then transform straight into the
// output, permuting as the transform reads.
void inverse(const RealFftTables& tables, float* x, const float* re, const float* im,
             float* output) {
  const int32_t n = tables.size;
  const int32_t half = n / 2;
  x[0] = re[0];
  x[half] = re[half];
  int32_t j = unfold<Float4>(re, im, n, unfold<FloatLanes>(re, im, n, 1, x), x);
  for (; j < half; ++j) {
    x[j] = re[j] + im[j];
    x[n - j] = re[j] - im[j];
  }
  const uint32_t* reversed = tables.bitReversed;
  transform(tables, output, [x, reversed](int32_t i) { return x[reversed[i]]; });
}

}  // namespace

void hartleyPasses(const RealFftTables& tables, float* x) {
  hartley(tables, x);
}
void forwardPasses(const RealFftTables& tables, float* work, const float* input, float* re,
                   float* im) {
  forward(tables, work, input, re, im);
}
void inversePasses(const RealFftTables& tables, float* work, const float* re, const float* im,
                   float* output) {
  inverse(tables, work, re, im, output);
}

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
