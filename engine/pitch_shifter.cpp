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

#include "stages.h"

namespace tonequiver {

namespace {

float single(double value) {
  return static_cast<float>(value);
}
double wide(float value) {
  return static_cast<double>(value);
}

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

// Two offsets are interpolated at once in 128-bit lanes. Each lane performs
// the very operations of the one-offset formula, so the results are the same.
typedef double Double2 __attribute__((vector_size(16)));
typedef float Float2 __attribute__((vector_size(8)));
typedef int32_t Int2 __attribute__((vector_size(8)));

double roundedToSingle(double value) {
  return wide(single(value));
}
Double2 roundedToSingle(Double2 value) {
  return __builtin_convertvector(__builtin_convertvector(value, Float2), Double2);
}

// Cubic Lagrange interpolation through the nodes -1, 0, 1, 2 at d, each
// partial sum rounded to single precision, each product taken left to right.
// The factors pos - (i0 + k) are formed from d = pos - i0: exact whenever
// i0 != 0, and the very same operations when i0 == 0.
template <typename Lanes>
Lanes lagrange(Lanes x0, Lanes x1, Lanes x2, Lanes x3, Lanes d) {
  const Lanes dPlus1 = d + 1.0;
  const Lanes dMinus1 = d - 1.0;
  const Lanes dMinus2 = d - 2.0;
  Lanes a = roundedToSingle(0.0 - x0 * kSixth * d * dMinus1 * dMinus2);
  a = roundedToSingle(x1 * 0.5 * dPlus1 * dMinus1 * dMinus2 + a);
  a = roundedToSingle(a - x2 * 0.5 * dPlus1 * d * dMinus2);
  a = roundedToSingle(x3 * kSixth * dPlus1 * d * dMinus1 + a);
  return a;
}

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

  const float* grain = engine.grainBuf.get();
  const float* window = engine.grainWindow.get() + half;
  float* out = engine.outBuf.get();
  auto windowAt = [&](int32_t b) { return wide(window[(b * n) / length]); };
  auto grainAt = [&](int32_t index) { return wide(grain[(index + n) & mask]); };

  // Windowed, interpolated grain sample at offset b from the grain centre.
  auto grainSample = [&](int32_t b) {
    const float pos = single(static_cast<double>(b) * ratio);
    const int32_t i0 = static_cast<int32_t>(pos);
    const double a =
        lagrange(grainAt(i0 - 1), grainAt(i0), grainAt(i0 + 1), grainAt(i0 + 2), wide(pos) - i0);
    return a * windowAt(b);
  };
  // The same for the offsets b and b + 1.
  auto grainPair = [&](int32_t b) {
    const Double2 offsets = {static_cast<double>(b), static_cast<double>(b + 1)};
    const Float2 pos = __builtin_convertvector(offsets * ratio, Float2);
    const Int2 i0 = __builtin_convertvector(pos, Int2);
    auto nodes = [&](int32_t k) { return Double2{grainAt(i0[0] + k), grainAt(i0[1] + k)}; };
    const Double2 d = __builtin_convertvector(pos, Double2) - __builtin_convertvector(i0, Double2);
    const Double2 a = lagrange(nodes(-1), nodes(0), nodes(1), nodes(2), d);
    // (b N) / L by a double division, truncated: a quotient that is not whole
    // lies at least 1/L from the next integer, far beyond the rounding error.
    const Int2 windowIndex = __builtin_convertvector(
        offsets * static_cast<double>(n) / static_cast<double>(length), Int2);
    return a * Double2{wide(window[windowIndex[0]]), wide(window[windowIndex[1]])};
  };
  // Adds offsets b, b + 1, ... to `count` consecutive slots from `slot`.
  auto addRun = [&](float* slot, int32_t b, int32_t count) {
    int32_t k = 0;
    for (; k + 1 < count; k += 2) {
      const Double2 current = {wide(slot[k]), wide(slot[k + 1])};
      const Float2 sum = __builtin_convertvector(current + grainPair(b + k), Float2);
      slot[k] = sum[0];
      slot[k + 1] = sum[1];
    }
    if (k < count) slot[k] = single(wide(slot[k]) + grainSample(b + k));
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
