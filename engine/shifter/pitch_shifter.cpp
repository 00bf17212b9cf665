// Pitch shifter: pitch-synchronous overlap-add of grains. Two phase
// accumulators run at the detected and at the target pitch. Each input cycle
// captures the whole whitened history as a grain, rotated so that index 0 is
// the grain centre (half a buffer behind the write position); each output
// cycle reads that grain at the speed phaseIncRatio with cubic Lagrange
// interpolation, shapes it with the Hann window stretched to the grain length
// and adds it to outBuf half a buffer ahead of the read position.
//
// The subtle point is the rounding: positions and every partial sum of the
// interpolation are rounded to single precision in a fixed order, so the loops
// below are split around the buffer wraps rather than reordered.

#include "pitch_shifter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "double_lanes.h"
#include "float_lanes.h"
#include "formant_pipeline.h"
#include "single_math.h"

namespace tonequiver {
TONEQUIVER_OPEN_LEVEL_NAMESPACE

namespace {

// 1/6 rounded to single precision, used as a double.
const double kSixth = static_cast<double>(1.0f / 6.0f);

// Output grain length: grainSize / phaseIncRatio truncated, at most N/2 - 1.
// Compared before the conversion so that a tiny ratio cannot overflow it.
int32_t outputGrainLength(uint32_t grainSize, double ratio, int32_t half) {
  const double length = static_cast<double>(grainSize) / ratio;
  if (length >= static_cast<double>(half)) return half - 1;
  if (length > 0.0) return static_cast<int32_t>(length);
  return 0;
}

// Offsets are interpolated four at a time in 128-bit lanes (two doubles each).
// Each lane performs the very operations of the one-offset formula, so the
// results are the same.
typedef int32_t Int2 __attribute__((vector_size(8)));
typedef int32_t Int4 __attribute__((vector_size(16)));
typedef uint32_t Bits4 __attribute__((vector_size(16)));
using lanes::Double2;
using lanes::Float4;
using lanes::highPair;
using lanes::joined;
using lanes::load4;
using lanes::lowPair;
using lanes::roundedToSingle;
using lanes::store4;
using lanes::transpose4;

// Cubic Lagrange interpolation through the nodes -1, 0, 1, 2 at d, each
// partial sum rounded to single precision, each product taken left to right.
// The factors pos - (i0 + k) are formed from d = pos - i0: exact whenever
// i0 != 0, and the very same operations when i0 == 0.
template <typename Lanes>
inline __attribute__((always_inline)) Lanes lagrange(Lanes x0, Lanes x1, Lanes x2, Lanes x3,
                                                     Lanes d) {
  const Lanes dPlus1 = d + 1.0;
  const Lanes dMinus1 = d - 1.0;
  const Lanes dMinus2 = d - 2.0;
  Lanes a = roundedToSingle(0.0 - x0 * kSixth * d * dMinus1 * dMinus2);
  a = roundedToSingle(x1 * 0.5 * dPlus1 * dMinus1 * dMinus2 + a);
  a = roundedToSingle(a - x2 * 0.5 * dPlus1 * d * dMinus2);
  a = roundedToSingle(x3 * kSixth * dPlus1 * d * dMinus1 + a);
  return a;
}

// The window index (b N) / L, truncated toward zero, for two offsets at once.
// The quotient is taken in double: b N is exact, and a quotient that is not
// whole lies at least 1/L > 2^-12 from every integer while its rounding error
// stays below 2^-41, so truncating the rounded quotient truncates the exact one.
Int2 windowIndices(Double2 offsets, double n, double length) {
  return __builtin_convertvector(offsets * n / length, Int2);
}

// The read position b * phaseIncRatio, rounded to single precision.
float readPosition(int32_t b, double ratio) {
  return single(static_cast<double>(b) * ratio);
}

// True when every sample of p[0 .. count) is +0 or -0: their magnitude bits,
// all ORed together, are then none. Integer bits, so that no floating-point
// mode can count a subnormal as zero.
bool holdsOnlyZeros(const float* p, int32_t count) {
  int32_t k = 0;
  for (; k + 16 <= count; k += 16) {
    Bits4 bits[4];
    std::memcpy(bits, p + k, sizeof bits);
    const Bits4 magnitude = (bits[0] | bits[1] | bits[2] | bits[3]) << 1;
    if ((magnitude[0] | magnitude[1] | magnitude[2] | magnitude[3]) != 0) return false;
  }
  uint32_t magnitude = 0;
  for (; k < count; ++k) {
    uint32_t bits;
    std::memcpy(&bits, p + k, sizeof bits);
    magnitude |= bits << 1;
  }
  return magnitude == 0;
}

// True when every neighbour an emission over the offsets first ... last reads
// is zero. The read positions grow with b, so their integer parts run from
// that of `first` to that of `last`, and the neighbours from one below the
// first to two above the last: one run of the rotated grain, padding included,
// or two where it wraps past the padding.
bool readsOnlyZeros(const float* grain, int32_t first, int32_t last, double ratio, int32_t n) {
  const int32_t lowest = static_cast<int32_t>(readPosition(first, ratio)) - 1;
  const int32_t highest = static_cast<int32_t>(readPosition(last, ratio)) + 2;
  const int32_t count = highest - lowest + 1;
  if (count >= n) return holdsOnlyZeros(grain, n);
  const int32_t start = (lowest + n) & (n - 1);
  if (start + count <= n + static_cast<int32_t>(kGrainPadding)) {
    return holdsOnlyZeros(grain + start, count);
  }
  return holdsOnlyZeros(grain + start, n - start) && holdsOnlyZeros(grain, start + count - n);
}

// What adding a grain that reads only zeros does to `count` slots. Every
// interpolation then gives +0 (0 - (±0) = +0, and ±0 + (+0) = +0 - (±0) = +0),
// and so does its product with the window, which holds no negative number and
// no -0. Adding +0 leaves every sample as it is except -0, which becomes +0;
// a flush-to-zero sum can leave -0 in a slot, so each slot still gets the very
// addition of the plain emission, without the interpolation.
void addZeroGrain(float* slot, int32_t count) {
  const Double2 zero = {0.0, 0.0};
  int32_t k = 0;
  for (; k + 3 < count; k += 4) {
    const Float4 sums = load4(slot + k);
    store4(slot + k, joined(lowPair(sums) + zero, highPair(sums) + zero));
  }
  for (; k < count; ++k) slot[k] = single(wide(slot[k]) + 0.0);
}

// weights[k] = window[((first + k) N) / length] for k < count: the window
// stretched to the output grain, from its centre `window`.
void fillGrainWeights(float* weights, const float* window, int32_t first, int32_t count, int32_t n,
                      int32_t length) {
  const double wideN = static_cast<double>(n);
  const double wideLength = static_cast<double>(length);
  // Whole numbers below 2^53: stepping them by 2 is exact.
  Double2 offsets = {static_cast<double>(first), static_cast<double>(first + 1)};
  int32_t k = 0;
  for (; k + 1 < count; k += 2) {
    const Int2 indices = windowIndices(offsets, wideN, wideLength);
    weights[k] = window[indices[0]];
    weights[k + 1] = window[indices[1]];
    offsets += 2.0;
  }
  for (; k < count; ++k) weights[k] = window[((first + k) * n) / length];
}

// The window weights of an output grain of `length` from its first offset
// on: a run kept from an earlier grain of that length, or else the run used
// longer ago, filled for it.
const float* grainWeightsFor(CorrectionEngine& engine, const float* window, int32_t first,
                             int32_t count, int32_t length) {
  const int32_t n = static_cast<int32_t>(engine.bufSize);
  float* const runs = engine.shifter.grainWeights.get();
  for (uint32_t run = 0; run < 2; ++run) {
    if (engine.shifter.grainWeightLengths[run] == length) {
      engine.shifter.olderGrainWeights = 1 - run;
      return runs + run * static_cast<uint32_t>(n / 2);
    }
  }
  const uint32_t run = engine.shifter.olderGrainWeights;
  float* const weights = runs + run * static_cast<uint32_t>(n / 2);
  fillGrainWeights(weights, window, first, count, n, length);
  engine.shifter.grainWeightLengths[run] = length;
  engine.shifter.olderGrainWeights = 1 - run;
  return weights;
}

// One emission's reading of the grain: everything an offset's sample depends
// on besides the offset, held by value so that the loops keep it in registers.
struct GrainReader {
  static constexpr int32_t kStretch = 64;

  const float* grain;    // grainBuf, padding filled
  const float* window;   // grainWindow from its centre
  const float* weights;  // window weight per offset, from offset `first` on
  int32_t first;
  double ratio;
  int32_t n;
  int32_t length;

  // Windowed, interpolated grain sample at offset b from the grain centre.
  double sample(int32_t b) const {
    const int32_t mask = n - 1;
    const float pos = readPosition(b, ratio);
    const int32_t i0 = static_cast<int32_t>(pos);
    const float* x = grain + ((i0 + mask) & mask);
    const double a = lagrange(wide(x[0]), wide(x[1]), wide(x[2]), wide(x[3]), wide(pos) - i0);
    return a * wide(window[(b * n) / length]);
  }

  // Adds offsets b, b + 1, ... to `count` consecutive slots from `slot`, four
  // at a time, in stretches of kStretch offsets and two passes over each: the
  // first gathers every offset's neighbours and fraction, the second
  // interpolates, weights and adds. Each offset's sample is computed by the
  // same operations as in one pass over every four offsets; split so, an
  // emission costs less (bench/stage_cycles).
  void addRun(float* slot, int32_t b, int32_t count) const {
    // Local copies: the slots are written through memcpy, which could alias
    // the members and would make every pass reload them.
    const float* const samples = grain;
    const float* const runWeights = weights + (b - first);
    const double speed = ratio;
    const Int4 mask = Int4{} + (n - 1);
    // Whole numbers below 2^53: stepping them by 4 is exact.
    Double2 lowOffsets = {static_cast<double>(b), static_cast<double>(b + 1)};
    Double2 highOffsets = {static_cast<double>(b + 2), static_cast<double>(b + 3)};
    // Per offset of the stretch: the neighbours x0 ... x3 and the fraction of
    // the read position.
    alignas(16) float neighbours[4][kStretch];
    alignas(16) float fractions[kStretch];
    alignas(16) int32_t starts[kStretch];
    int32_t k = 0;
    while (k + 3 < count) {
      const int32_t stretch = std::min(kStretch, (count - k) & ~3);
      for (int32_t j = 0; j < stretch; j += 4) {
        const Float4 pos = joined(lowOffsets * speed, highOffsets * speed);
        const Int4 i0 = __builtin_convertvector(pos, Int4);
        // The neighbours x0 ... x3 of each read position start one below i0.
        const Int4 from = (i0 + mask) & mask;
        std::memcpy(starts + j, &from, sizeof from);
        // pos - i0 is exact in single precision, its fraction toward zero.
        store4(fractions + j, pos - __builtin_convertvector(i0, Float4));
        lowOffsets += 4.0;
        highOffsets += 4.0;
      }
      // The starts are read back from memory rather than taken out of the
      // vector lane by lane: the loads leave the shuffle unit, which the
      // transposes and conversions keep busy, to them.
      for (int32_t j = 0; j < stretch; j += 4) {
        // Rows of four neighbours, one offset each, turned into columns: x0
        // of the four offsets, then x1, x2, x3.
        Float4 r0 = load4(samples + starts[j]);
        Float4 r1 = load4(samples + starts[j + 1]);
        Float4 r2 = load4(samples + starts[j + 2]);
        Float4 r3 = load4(samples + starts[j + 3]);
        transpose4(r0, r1, r2, r3);
        store4(neighbours[0] + j, r0);
        store4(neighbours[1] + j, r1);
        store4(neighbours[2] + j, r2);
        store4(neighbours[3] + j, r3);
      }
      float* const stretchSlot = slot + k;
      const float* const stretchWeights = runWeights + k;
      for (int32_t j = 0; j < stretch; j += 4) {
        const Float4 x0 = load4(neighbours[0] + j);
        const Float4 x1 = load4(neighbours[1] + j);
        const Float4 x2 = load4(neighbours[2] + j);
        const Float4 x3 = load4(neighbours[3] + j);
        const Float4 d = load4(fractions + j);
        const Float4 w = load4(stretchWeights + j);
        const Double2 low =
            lagrange(lowPair(x0), lowPair(x1), lowPair(x2), lowPair(x3), lowPair(d)) * lowPair(w);
        const Double2 high =
            lagrange(highPair(x0), highPair(x1), highPair(x2), highPair(x3), highPair(d)) *
            highPair(w);
        const Float4 sums = load4(stretchSlot + j);
        store4(stretchSlot + j, joined(lowPair(sums) + low, highPair(sums) + high));
      }
      k += stretch;
    }
    for (; k < count; ++k) slot[k] = single(wide(slot[k]) + sample(b + k));
  }
};

}  // namespace

// Audio thread, instance lock held: grainBuf[j] = whitenedBuf[(inWrite + N/2 +
// j) mod N], the history rotated around the sample written N/2 - 1 samples
// before the newest one.
void captureGrain(CorrectionEngine& engine) {
  // The copy takes the whole whitened history: an analysis running behind
  // the driver (host calls of one or two samples) catches up first.
  if (engine.analysis.formantPipeline.inFlight != 0) completeFormantPipeline(engine);
  const uint32_t n = engine.bufSize;
  const uint32_t start = (engine.inWrite + n / 2) % n;
  const float* history = engine.whitenedBuf.get();
  float* grain = engine.shifter.grainBuf.get();
  std::copy(history + start, history + n, grain);
  std::copy(history, history + start, grain + (n - start));
}

// Audio thread, instance lock held.
void emitGrain(CorrectionEngine& engine) {
  const int32_t n = static_cast<int32_t>(engine.bufSize);
  const int32_t half = n / 2;
  // bufSize is a power of two: masking equals the modulo of a non-negative index.
  const int32_t mask = n - 1;
  const double ratio = engine.phaseIncRatio;
  const int32_t length = outputGrainLength(engine.shifter.grainSize, ratio, half);
  const int32_t first = (-length) / 2;
  const int32_t end = length / 2;
  if (first >= end) return;

  // The grain's first three samples repeated past its end, so that the four
  // neighbours of every read position are one run of four floats, also where
  // they wrap around index 0.
  float* grain = engine.shifter.grainBuf.get();
  std::copy(grain, grain + kGrainPadding, grain + n);
  const float* window = engine.shifter.grainWindow.get() + half;
  float* out = engine.outBuf.get();

  // Offsets first ... end - 1 land at outBuf[(b + N/2 + outRead + N) mod N]:
  // one contiguous run up to the end of the buffer, the rest from its start.
  const int32_t startSlot = (first + half + static_cast<int32_t>(engine.outRead) + n) & mask;
  const int32_t count = end - first;
  const int32_t beforeWrap = std::min(count, n - startSlot);

  // A grain of silence: the captured history of a pause.
  if (readsOnlyZeros(grain, first, end - 1, ratio, n)) {
    addZeroGrain(out + startSlot, beforeWrap);
    addZeroGrain(out, count - beforeWrap);
    return;
  }

  const float* weights = grainWeightsFor(engine, window, first, count, length);
  const GrainReader reader{grain, window, weights, first, ratio, n, length};
  reader.addRun(out + startSlot, first, beforeWrap);
  reader.addRun(out, first + beforeWrap, count - beforeWrap);
}

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
