// Pitch detection, once per analysis hop: the period of the last bufSize raw
// input samples from the highest peak of the normalised autocorrelation of a
// windowed frame, refined by a three-point centre of mass, and its pitch in
// semitones relative to refA.
//
// The peak is searched on the autocorrelation as it is; the window's own decay
// pulls peaks slightly toward shorter lags, and its compensation
// (windowAcfInv) enters only the confidence. That decay also shrinks the peak
// of a long period (a low voice) below the peaks of its strong formant
// harmonics at short lags, which then win with too little confidence; so a
// frame left unvoiced is searched a second time on the compensated
// autocorrelation, where the period's own peak stands out.
#include "pitch_detection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fft/float_lanes.h"
#include "single_math.h"
#include "stages.h"

namespace tonequiver {
TONEQUIVER_ENGINE_CODE_BEGIN

namespace {

// 1/log10(2) as the float nearest 3.321928.
constexpr double kOneOverLog10Of2 = 3.3219280242919921875;

float pitchOfPeriod(float refA, float period) {
  const float periodInRefCycles =
      static_cast<float>(static_cast<double>(refA) * static_cast<double>(period));
  const float log10OfRatio = log10Single(periodInRefCycles);
  return static_cast<float>(-12.0 * kOneOverLog10Of2 * static_cast<double>(log10OfRatio));
}

// Centre of mass of the three autocorrelation values around `lag`; the
// numerator is rounded to single precision after each term.
float centreOfMass(const float* r, uint32_t lag) {
  const double before = static_cast<double>(r[lag - 1]);
  const double at = static_cast<double>(r[lag]);
  const double after = static_cast<double>(r[lag + 1]);
  const double l = static_cast<double>(lag);
  float numerator = static_cast<float>((l - 1.0) * before);
  numerator = static_cast<float>(static_cast<double>(numerator) + l * at);
  numerator = static_cast<float>(static_cast<double>(numerator) + (l + 1.0) * after);
  return static_cast<float>(static_cast<double>(numerator) / (before + at + after));
}

// Period in seconds of the peak at `lag`: its centre of mass where that lies
// within the peak's three points, else the lag itself.
float periodOfPeak(const CorrectionEngine& engine, const float* r, uint32_t lag) {
  double refined = static_cast<double>(lag);
  if (lag > 0 && lag < engine.corrSize) {
    // Neighbours far below zero (energy near the Nyquist frequency) can put the
    // centre of mass outside its three points, even at an infinite or negative
    // lag; such a centre refines nothing and the peak's own lag is kept.
    const float centre = centreOfMass(r, lag);
    if (static_cast<double>(centre) >= refined - 1.0 &&
        static_cast<double>(centre) <= refined + 1.0) {
      refined = static_cast<double>(centre);
    }
  }
  return static_cast<float>(refined / static_cast<double>(engine.engineRate));
}

// The frame, spectrum, normalisation and search loops run four lanes at a time
// (the width of the SSE2 registers every x86-64 processor has); every lane does
// the one-element formula's operations, so the results are those of the plain
// loops.
using lanes::Float4;
using lanes::load4;
using lanes::store4;
// Four doubles: two registers' worth, which the compiler splits into pairs.
typedef double Double4 __attribute__((vector_size(32)));
typedef int32_t Int4 __attribute__((vector_size(16)));

Float4 reversed(Float4 v) {
  return __builtin_shufflevector(v, v, 3, 2, 1, 0);
}

// frame[i] = source[-i] * window[i] for i < count: a run read backwards.
// Returns whether any product is not zero.
bool windowReversedRun(const float* source, const float* window, float* frame, uint32_t count) {
  Int4 nonzero = {};
  uint32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const Float4 product = reversed(load4(source - i - 3)) * load4(window + i);
    store4(frame + i, product);
    // -0 counts as zero, as in the comparison below.
    nonzero |= product != 0.0f;
  }
  bool any = (nonzero[0] | nonzero[1] | nonzero[2] | nonzero[3]) != 0;
  for (; i < count; ++i) {
    frame[i] = source[-static_cast<int32_t>(i)] * window[i];
    any = any || frame[i] != 0.0f;
  }
  return any;
}

// The time-reversed, windowed frame of the last bufSize input samples into
// `frame`: element 1 is the sample just stored, element 0 the oldest one in
// the buffer (the slot written next). Returns whether any element is not zero.
//
// The analysis window is zero over its first and last quarter, where the frame
// is written as zeros without reading the input. Products there would be zeros
// of either sign (the driver stores finite samples only); a zero's sign reaches no non-zero value
// of the transform, and the power spectrum squares it away, so the autocorrelation is the same.
bool windowFrame(const CorrectionEngine& engine, float* frame) {
  const uint32_t n = engine.bufSize;
  const uint32_t w = engine.inWrite;
  const float* in = engine.inBuf.get();
  const float* window = engine.analysisWindow.get();
  const uint32_t begin = n / 4;
  const uint32_t end = n - n / 4;
  std::fill(frame, frame + begin, 0.0f);
  std::fill(frame + end, frame + n, 0.0f);
  // Elements up to w read in[w - i], the later ones in[w + n - i].
  const uint32_t split = std::clamp(w + 1, begin, end);
  bool any = false;
  if (split > begin) {
    any = windowReversedRun(in + (w - begin), window + begin, frame + begin, split - begin);
  }
  if (end > split) {
    any =
        windowReversedRun(in + (w + n - split), window + split, frame + split, end - split) || any;
  }
  return any;
}

// re[k] = re[k]^2 + im[k]^2 (in double, rounded to single) and im[k] = 0 for
// k = 1 ... bins - 1: the spectrum of the autocorrelation.
void powerSpectrum(float* re, float* im, uint32_t bins) {
  const Float4 zero = {};
  uint32_t k = 1;
  for (; k + 4 <= bins; k += 4) {
    const Double4 a = __builtin_convertvector(load4(re + k), Double4);
    const Double4 b = __builtin_convertvector(load4(im + k), Double4);
    store4(re + k, __builtin_convertvector(a * a + b * b, Float4));
    store4(im + k, zero);
  }
  for (; k < bins; ++k) {
    const double a = static_cast<double>(re[k]);
    const double b = static_cast<double>(im[k]);
    re[k] = static_cast<float>(a * a + b * b);
    im[k] = 0.0f;
  }
}

// values[i] *= scale for i < count.
void scaleFrame(float* values, uint32_t count, float scale) {
  const Float4 factor = {scale, scale, scale, scale};
  uint32_t i = 0;
  for (; i + 4 <= count; i += 4) store4(values + i, load4(values + i) * factor);
  for (; i < count; ++i) values[i] *= scale;
}

struct Peak {
  float height = 0.0f;
  uint32_t lag = 0;
};

// The highest local maximum above 0 of value(lag) for lags in [begin, end),
// begin at least 1: a value above its left neighbour's and not below its right
// one's. Equal heights go to the smaller lag, so a flat top is taken at its
// left end; lag 0 stays when there is none. `four(lag)` gives the values of
// lag ... lag + 3 as value() does. Four lanes search every fourth lag; each
// keeps its own first highest peak, and the highest of those at the smallest
// lag is the one a single pass finds.
template <typename Value, typename Four>
Peak highestPeak(uint32_t begin, uint32_t end, Value value, Four four) {
  Float4 heights = {};
  Int4 lags = {};
  Int4 laneLag = {static_cast<int32_t>(begin), static_cast<int32_t>(begin + 1),
                  static_cast<int32_t>(begin + 2), static_cast<int32_t>(begin + 3)};
  uint32_t lag = begin;
  for (; lag + 4 <= end; lag += 4) {
    const Float4 at = four(lag);
    const Int4 found = (at > four(lag - 1)) & (at >= four(lag + 1)) & (at > heights);
    heights = found ? at : heights;
    lags = found ? laneLag : lags;
    laneLag += 4;
  }
  Peak best;
  for (int lane = 0; lane < 4; ++lane) {
    const auto laneBest = static_cast<uint32_t>(lags[lane]);
    if (heights[lane] > best.height || (heights[lane] == best.height && laneBest < best.lag)) {
      best = {heights[lane], laneBest};
    }
  }
  for (; lag < end; ++lag) {
    const float at = value(lag);
    if (at > value(lag - 1) && at >= value(lag + 1) && at > best.height) best = {at, lag};
  }
  return best;
}

}  // namespace

// audio thread, instance lock held
void choosePitch(CorrectionEngine& engine) {
  const float* r = engine.fftTime.get();

  // Lag 0 has no left neighbour and is never a peak. The right neighbour of
  // the last lag searched (below lagMax, at most corrSize) is still inside
  // the autocorrelation.
  const Peak peak = highestPeak(
      std::max(engine.lagMin, 1u), engine.lagMax, [r](uint32_t lag) { return r[lag]; },
      [r](uint32_t lag) { return load4(r + lag); });
  const float best = peak.height;
  const uint32_t bestLag = peak.lag;

  // Without a peak the previous confidence stands and the period falls back
  // to the shortest one searched.
  float period = engine.periodMin;
  float conf = engine.confidence;
  if (best > 0.0f) {
    conf = best * engine.windowAcfInv[bestLag];
    period = periodOfPeak(engine, r, bestLag);
  }

  const float pitch = pitchOfPeriod(engine.refA, period);
  if (conf >= engine.voicedThreshold) engine.inPitch = pitch;
  engine.confidence = conf;
}

// audio thread, instance lock held
void searchCompensatedPeak(CorrectionEngine& engine) {
  const float* r = engine.fftTime.get();
  const float* compensation = engine.windowAcfInv.get();
  const auto compensated = [&](uint32_t lag) { return r[lag] * compensation[lag]; };

  // A period's peak lies beyond the first fall of the autocorrelation below
  // zero. Before it, on the slope of the peak at lag 0, a slowly falling
  // autocorrelation times the rising compensation makes a hump of its own: the
  // smoothness of rumble or low-passed noise, not a period.
  uint32_t first = 1;
  for (; first + 4 <= engine.lagMax; first += 4) {
    const Int4 atOrAboveZero = load4(r + first) >= 0.0f;
    if ((atOrAboveZero[0] & atOrAboveZero[1] & atOrAboveZero[2] & atOrAboveZero[3]) == 0) break;
  }
  while (first < engine.lagMax && r[first] >= 0.0f) ++first;
  first = std::max(first, engine.lagMin);

  // The same rules as the first search, on the compensated values.
  const Peak peak = highestPeak(first, engine.lagMax, compensated, [&](uint32_t lag) {
    return load4(r + lag) * load4(compensation + lag);
  });
  const float best = peak.height;
  const uint32_t bestLag = peak.lag;
  if (best < engine.voicedThreshold) return;

  engine.inPitch = pitchOfPeriod(engine.refA, periodOfPeak(engine, r, bestLag));
  engine.confidence = best;
}

// audio thread, instance lock held
void detectPitch(CorrectionEngine& engine) {
  const uint32_t n = engine.bufSize;
  float* r = engine.fftTime.get();
  float* re = engine.fftRe.get();
  float* im = engine.fftIm.get();

  // A frame whose every windowed sample is zero (silence, or the window's
  // zero quarters over a quiet tail) has an autocorrelation of zeros: both
  // transforms are skipped, and the frame is searched as silence below.
  if (windowFrame(engine, r)) {
    engine.fft->forward(r, re, im);
    // Clearing the DC bin removes the frame's mean from the autocorrelation.
    re[0] = 0.0f;
    im[0] = 0.0f;
    powerSpectrum(re, im, engine.corrSize);
    engine.fft->inverse(re, im, r);
  } else {
    r[0] = 0.0f;
  }

  // A frame whose energy is zero, too small for its reciprocal to be a float,
  // or not finite carries no pitch: it is searched as silence, where no lag
  // qualifies. (A NaN or infinite energy leaves the scale at 0.)
  const float energy = r[0];
  const float scale = energy > 0.0f ? static_cast<float>(1.0 / static_cast<double>(energy)) : 0.0f;
  if (scale > 0.0f && std::isfinite(scale)) {
    scaleFrame(r + 1, n - 1, scale);
  } else {
    std::fill(r + 1, r + n, 0.0f);
  }
  r[0] = 1.0f;

  choosePitch(engine);
  if (engine.confidence < engine.voicedThreshold) searchCompensatedPeak(engine);
}

TONEQUIVER_ENGINE_CODE_END
}  // namespace tonequiver
