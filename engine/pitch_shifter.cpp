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

#include <algorithm>
#include <cstdint>

#include "double_lanes.h"
#include "float_lanes.h"
#include "single_math.h"
#include "stages.h"

namespace tonequiver {

namespace {

// 1/6 rounded to single precision, used as a double.
const double kSixth = static_cast<double>(1.0f / 6.0f);

// grainBuf[j] = whitenedBuf[(inWrite + N/2 + j) mod N]: the history rotated
// around the sample written N/2 - 1 samples before the newest one.
void captureGrain(CorrectionEngine& engine) {
  const uint32_t n = engine.bufSize;
  const uint32_t start = (engine.inWrite + n / 2) % n;
  const float* history = engine.whitenedBuf.get();
  float* grain = engine.grainBuf.get();
  std::copy(history + start, history + n, grain);
  std::copy(history, history + start, grain + (n - start));
}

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
using lanes::Float4;
using lanes::load4;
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

Double2 lowPair(Float4 v) {
  return __builtin_convertvector(__builtin_shufflevector(v, v, 0, 1), Double2);
}
Double2 highPair(Float4 v) {
  return __builtin_convertvector(__builtin_shufflevector(v, v, 2, 3), Double2);
}

// The window index (b N) / L, truncated toward zero, for b = first, first + 1,
// ... in turn, without a division per offset: b N = quotient L + remainder
// with 0 <= remainder < L is carried along, and a negative b whose quotient is
// not whole truncates one above that floor.
class WindowCursor {
 public:
  WindowCursor(int32_t first, int32_t n, int32_t length)
      : b_(first),
        quotient_((first * n) / length),
        remainder_((first * n) % length),
        stepQuotient_(n / length),
        stepRemainder_(n % length),
        length_(length) {
    if (remainder_ < 0) {
      --quotient_;
      remainder_ += length_;
    }
  }
  // The index for the current offset, then moves on to the next one.
  int32_t next() {
    const int32_t index = quotient_ + (b_ < 0 && remainder_ != 0 ? 1 : 0);
    ++b_;
    quotient_ += stepQuotient_;
    remainder_ += stepRemainder_;
    if (remainder_ >= length_) {
      ++quotient_;
      remainder_ -= length_;
    }
    return index;
  }

 private:
  int32_t b_;
  int32_t quotient_;
  int32_t remainder_;
  int32_t stepQuotient_;
  int32_t stepRemainder_;
  int32_t length_;
};

void emitGrain(CorrectionEngine& engine) {
  const int32_t n = static_cast<int32_t>(engine.bufSize);
  const int32_t half = n / 2;
  // bufSize is a power of two: masking equals the modulo of a non-negative index.
  const int32_t mask = n - 1;
  const double ratio = engine.phaseIncRatio;
  const int32_t length = outputGrainLength(engine.grainSize, ratio, half);
  const int32_t first = (-length) / 2;
  const int32_t end = length / 2;
  if (first >= end) return;

  // The grain's first three samples repeated past its end, so that the four
  // neighbours of every read position are one run of four floats, also where
  // they wrap around index 0.
  float* grain = engine.grainBuf.get();
  std::copy(grain, grain + kGrainPadding, grain + n);
  const float* window = engine.grainWindow.get() + half;
  float* out = engine.outBuf.get();
  WindowCursor windowIndex(first, n, length);
  // The neighbours x0 ... x3 of the read position with integer part i0.
  auto neighbours = [&](int32_t i0) { return grain + ((i0 - 1 + n) & mask); };

  // Windowed, interpolated grain sample at offset b from the grain centre.
  auto grainSample = [&](int32_t b) {
    const float pos = single(static_cast<double>(b) * ratio);
    const int32_t i0 = static_cast<int32_t>(pos);
    const float* x = neighbours(i0);
    const double a = lagrange(wide(x[0]), wide(x[1]), wide(x[2]), wide(x[3]), wide(pos) - i0);
    return a * wide(window[windowIndex.next()]);
  };
  // The same for the offsets b ... b + 3, as two pairs.
  auto grainQuad = [&](int32_t b, Double2& low, Double2& high) {
    const Double2 lowOffsets = {static_cast<double>(b), static_cast<double>(b + 1)};
    const Double2 highOffsets = {static_cast<double>(b + 2), static_cast<double>(b + 3)};
    const Float2 lowPos = __builtin_convertvector(lowOffsets * ratio, Float2);
    const Float2 highPos = __builtin_convertvector(highOffsets * ratio, Float2);
    const Int2 lowI0 = __builtin_convertvector(lowPos, Int2);
    const Int2 highI0 = __builtin_convertvector(highPos, Int2);
    // Rows of four neighbours, one offset each, turned into columns: x0 of
    // the four offsets, then x1, x2, x3.
    Float4 r0 = load4(neighbours(lowI0[0]));
    Float4 r1 = load4(neighbours(lowI0[1]));
    Float4 r2 = load4(neighbours(highI0[0]));
    Float4 r3 = load4(neighbours(highI0[1]));
    transpose4(r0, r1, r2, r3);
    const Double2 lowD =
        __builtin_convertvector(lowPos, Double2) - __builtin_convertvector(lowI0, Double2);
    const Double2 highD =
        __builtin_convertvector(highPos, Double2) - __builtin_convertvector(highI0, Double2);
    const Double2 lowA = lagrange(lowPair(r0), lowPair(r1), lowPair(r2), lowPair(r3), lowD);
    const Double2 highA = lagrange(highPair(r0), highPair(r1), highPair(r2), highPair(r3), highD);
    const float w0 = window[windowIndex.next()];
    const float w1 = window[windowIndex.next()];
    const float w2 = window[windowIndex.next()];
    const float w3 = window[windowIndex.next()];
    low = lowA * Double2{wide(w0), wide(w1)};
    high = highA * Double2{wide(w2), wide(w3)};
  };
  // Adds offsets b, b + 1, ... to `count` consecutive slots from `slot`.
  auto addRun = [&](float* slot, int32_t b, int32_t count) {
    int32_t k = 0;
    for (; k + 3 < count; k += 4) {
      Double2 low, high;
      grainQuad(b + k, low, high);
      const Float2 lowSum =
          __builtin_convertvector(Double2{wide(slot[k]), wide(slot[k + 1])} + low, Float2);
      const Float2 highSum =
          __builtin_convertvector(Double2{wide(slot[k + 2]), wide(slot[k + 3])} + high, Float2);
      slot[k] = lowSum[0];
      slot[k + 1] = lowSum[1];
      slot[k + 2] = highSum[0];
      slot[k + 3] = highSum[1];
    }
    for (; k < count; ++k) slot[k] = single(wide(slot[k]) + grainSample(b + k));
  };

  // Offsets first ... end - 1 land at outBuf[(b + N/2 + outRead + N) mod N]:
  // one contiguous run up to the end of the buffer, the rest from its start.
  const int32_t startSlot = (first + half + static_cast<int32_t>(engine.outRead) + n) & mask;
  const int32_t count = end - first;
  const int32_t beforeWrap = std::min(count, n - startSlot);
  addRun(out + startSlot, first, beforeWrap);
  addRun(out, first + beforeWrap, count - beforeWrap);
}

}  // namespace

// Audio thread, instance lock held: every sample, after the analysis hop and
// before the driver reads outBuf[outRead].
void shiftPitch(CorrectionEngine& engine) {
  engine.inPhase += engine.inPhaseInc;
  engine.outPhase += engine.outPhaseInc;

  if (engine.inPhase >= 1.0) {
    engine.inPhase -= 1.0;
    captureGrain(engine);
  }

  // After the capture, so that a grain captured in this sample is the one heard.
  if (engine.outPhase >= 1.0) {
    // Two output periods of input, at most the whole buffer.
    engine.grainSize = std::min(engine.grainSize << 1, engine.bufSize);
    engine.outPhase -= 1.0;
    emitGrain(engine);
    engine.grainSize = 0;
  }

  ++engine.grainSize;
}

}  // namespace tonequiver
