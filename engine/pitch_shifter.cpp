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

  // Windowed, interpolated grain sample at offset b from the grain centre.
  auto grainSample = [&](int32_t b) {
    const float w = window[(b * n) / length];
    const float pos = single(static_cast<double>(b) * ratio);
    const int32_t i0 = static_cast<int32_t>(pos);
    const double x0 = wide(grain[(i0 - 1 + n) & mask]);
    const double x1 = wide(grain[(i0 + n) & mask]);
    const double x2 = wide(grain[(i0 + 1 + n) & mask]);
    const double x3 = wide(grain[(i0 + 2 + n) & mask]);
    const double dPlus1 = wide(pos) - (i0 - 1);
    const double d = wide(pos) - i0;
    const double dMinus1 = wide(pos) - (i0 + 1);
    const double dMinus2 = wide(pos) - (i0 + 2);
    float a = single(0.0 - x0 * kSixth * d * dMinus1 * dMinus2);
    a = single(x1 * 0.5 * dPlus1 * dMinus1 * dMinus2 + wide(a));
    a = single(wide(a) - x2 * 0.5 * dPlus1 * d * dMinus2);
    a = single(x3 * kSixth * dPlus1 * d * dMinus1 + wide(a));
    return wide(a) * wide(w);
  };

  // Offsets first ... end - 1 land at outBuf[(b + N/2 + outRead + N) mod N]:
  // one contiguous run up to the end of the buffer, the rest from its start.
  const int32_t startSlot = (first + half + static_cast<int32_t>(engine.outRead) + n) & mask;
  const int32_t count = end - first;
  const int32_t beforeWrap = std::min(count, n - startSlot);
  int32_t b = first;
  for (float* slot = out + startSlot; slot != out + startSlot + beforeWrap; ++slot, ++b) {
    *slot = single(wide(*slot) + grainSample(b));
  }
  for (float* slot = out; b != end; ++slot, ++b) {
    *slot = single(wide(*slot) + grainSample(b));
  }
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
