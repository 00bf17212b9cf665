// Pitch detection, once per analysis hop: the period of the input from N/4 to
// 3N/4 - 1 samples back (N = bufSize), and its pitch in semitones relative to
// refA.
//
// The autocorrelation r of that stretch (through the real FFT, its mean
// removed) is normalised per lag by the energy of the two parts that overlap
// there: c[lag] = 2 r[lag] / (E(head) + E(tail)). c is at most 1 and stands
// near 1 at a steady voice's period and at each multiple of it, at short and
// long lags alike, whether the voice swells or fades within the frame. (A
// windowed frame's autocorrelation decays with lag: searched as it was, a low
// voice lost to the harmonic on its strongest formant, a narrow "ah" at D3 was
// read at 2.5 times its pitch, every peak was pulled toward shorter lags, and
// dividing by the window's own decay amplified the noise of long lags above
// the period.) The period is the shortest lag whose peak comes within 10 % of
// the highest one, refined between samples by the vertex of the parabola
// through the peak's three values. Three checks keep it from octave jumps: a
// lag is passed over for twice it only where c is lower again at three times
// it; a choice an octave from the previous hop's lag keeps the previous one
// where the frame weighs it about as much (keptOctave); and a frame whose
// highest peak lies at no multiple of the chosen lag is left unvoiced.
#include "pitch_detection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "float_lanes.h"
#include "single_math.h"
#include "stages.h"

namespace tonequiver {
TONEQUIVER_OPEN_LEVEL_NAMESPACE

namespace {

// 1/log10(2) as the float nearest 3.321928.
constexpr double kOneOverLog10Of2 = 3.3219280242919921875;

// The shortest lag whose peak reaches this share of the highest peak is the
// period: of a period and its multiples the period wins, and a vibrato that
// blurs the period's peak a little does not hand it to a multiple.
constexpr float kNearHighest = 0.9f;
// How much higher the peak at twice a lag must stand to pass that lag over.
constexpr float kRiseAtTwice = 0.05f;

// Peaks are compared up to 0.4 N, four fifths of the frame (beyond it the two
// overlapping parts are too short to hold a period), past the longest period
// corrected: a voice whose own period lies beyond lagMax is recognised there
// and left unvoiced, where a search that stopped at lagMax would read one of
// its sub-multiples.
uint32_t lagSearchEnd(const CorrectionEngine& engine) {
  return std::min(std::max(engine.detection.lagMax, engine.bufSize / 5 * 2),
                  engine.detection.corrSize - 1);
}

float pitchOfPeriod(float refA, float period) {
  const float periodInRefCycles =
      static_cast<float>(static_cast<double>(refA) * static_cast<double>(period));
  const float log10OfRatio = log10Single(periodInRefCycles);
  return static_cast<float>(-12.0 * kOneOverLog10Of2 * static_cast<double>(log10OfRatio));
}

// Whether c has a peak at `lag`: above the value before it and not below the
// one after it (of equal heights the shorter lag counts).
bool isPeakAt(const float* c, uint32_t lag) {
  return c[lag] > c[lag - 1] && c[lag] >= c[lag + 1];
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

// frame[i] = source[-i] for i < count: a run read backwards. Returns whether
// any sample is not zero.
bool reversedRun(const float* source, float* frame, uint32_t count) {
  Int4 nonzero = {};
  uint32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const Float4 samples = reversed(load4(source - i - 3));
    store4(frame + i, samples);
    // -0 counts as zero, as in the comparison below.
    nonzero |= samples != 0.0f;
  }
  bool any = (nonzero[0] | nonzero[1] | nonzero[2] | nonzero[3]) != 0;
  for (; i < count; ++i) {
    frame[i] = source[-static_cast<int32_t>(i)];
    any = any || frame[i] != 0.0f;
  }
  return any;
}

// The time-reversed frame of the input into `frame`: element i is the sample
// stored i - 1 samples before the newest one, for i from N/4 to 3N/4 - 1, and
// the first and last quarter are zeros, so that the circular autocorrelation
// is the linear one at every lag up to N/2. Returns whether any element is not
// zero.
bool copyFrame(const CorrectionEngine& engine, float* frame) {
  const uint32_t n = engine.bufSize;
  const uint32_t w = engine.inWrite;
  const float* in = engine.inBuf.get();
  const uint32_t begin = n / 4;
  const uint32_t end = n - n / 4;
  std::fill(frame, frame + begin, 0.0f);
  std::fill(frame + end, frame + n, 0.0f);
  // Elements up to w read in[w - i], the later ones in[w + n - i].
  const uint32_t split = std::clamp(w + 1, begin, end);
  bool any = false;
  if (split > begin) {
    any = reversedRun(in + (w - begin), frame + begin, split - begin);
  }
  if (end > split) {
    any = reversedRun(in + (w + n - split), frame + split, end - split) || any;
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

// The first lag from `begin` on at which r falls below zero (`end` when it
// stays at or above zero up to there).
uint32_t firstLagBelowZero(const float* r, uint32_t begin, uint32_t end) {
  uint32_t lag = begin;
  for (; lag + 4 <= end; lag += 4) {
    const Int4 atOrAboveZero = load4(r + lag) >= 0.0f;
    if ((atOrAboveZero[0] & atOrAboveZero[1] & atOrAboveZero[2] & atOrAboveZero[3]) == 0) break;
  }
  while (lag < end && r[lag] >= 0.0f) ++lag;
  return lag;
}

// prefix[k] = the energy of the frame's first k non-zero elements, summed in
// double and stored as floats, for k = 0 ... N/2; and r[i] *= scale for
// i = 1 ... N - 1. The sum is one chain of dependent additions, which leaves
// most of each cycle idle; the scaling, independent of it, runs in the same
// loop, four values for every two terms of the sum, in those idle cycles.
void sumEnergyScalingFrame(const CorrectionEngine& engine, float* prefix, float* r, float scale) {
  const uint32_t n = engine.bufSize;
  const uint32_t mask = n - 1;
  const float* in = engine.inBuf.get();
  // Element k of the sum is the frame's element N/4 + k, the sample stored
  // N/4 + k - 1 samples before the newest one.
  const uint32_t first = engine.inWrite + n - n / 4;
  const Float4 factor = {scale, scale, scale, scale};
  double sum = 0.0;
  uint32_t k = 0;
  const auto addTerm = [&] {
    prefix[k] = static_cast<float>(sum);
    const double y = static_cast<double>(in[(first - k) & mask]);
    sum += y * y;
    ++k;
  };
  uint32_t i = 1;
  for (; k + 2 <= n / 2 && i + 4 <= n; i += 4) {
    addTerm();
    addTerm();
    store4(r + i, load4(r + i) * factor);
  }
  while (k < n / 2) addTerm();
  prefix[n / 2] = static_cast<float>(sum);
  for (; i + 4 <= n; i += 4) store4(r + i, load4(r + i) * factor);
  for (; i < n; ++i) r[i] *= scale;
}

// c[lag] = 2 r[lag] E(M) / (E(M - lag) + E(M) - E(lag)) for lag in
// [begin, end), with E(k) = prefix[k] and M = N/2: the autocorrelation of the
// two parts of the frame that overlap at that lag over their mean energy (r is
// normalised by its value at lag 0, the frame's energy less its mean's share;
// taking E(M) in its place keeps c below 1 for a frame that has a mean).
// 0 where those parts hold no energy.
void normaliseByOverlap(const CorrectionEngine& engine, const float* prefix, float* c,
                        uint32_t begin, uint32_t end) {
  const float* r = engine.detection.fftTime.get();
  const uint32_t m = engine.bufSize / 2;
  const double whole = static_cast<double>(prefix[m]);
  const double twiceWhole = 2.0 * whole;
  const Double4 wholes = {whole, whole, whole, whole};
  const Double4 twiceWholes = {twiceWhole, twiceWhole, twiceWhole, twiceWhole};
  const Double4 zeros = {};
  uint32_t lag = begin;
  for (; lag + 4 <= end; lag += 4) {
    // prefix[m - lag - 3 ... m - lag], reversed to run with the lags.
    const Double4 head = __builtin_convertvector(reversed(load4(prefix + (m - lag - 3))), Double4);
    const Double4 tail = __builtin_convertvector(load4(prefix + lag), Double4);
    const Double4 overlap = head + wholes - tail;
    const Double4 value = twiceWholes * __builtin_convertvector(load4(r + lag), Double4) / overlap;
    store4(c + lag, __builtin_convertvector(overlap > zeros ? value : zeros, Float4));
  }
  for (; lag < end; ++lag) {
    const double overlap =
        static_cast<double>(prefix[m - lag]) + whole - static_cast<double>(prefix[lag]);
    c[lag] = overlap > 0.0 ? static_cast<float>(twiceWhole * static_cast<double>(r[lag]) / overlap)
                           : 0.0f;
  }
}

// The height of the highest peak of c in [begin, end) (a value above 0, above
// the one before it and not below the one after it), 0 when there is none.
// The highest of the peaks is the same in any order (a NaN never enters a
// running maximum: every comparison with it is false), so two running maxima
// halve the chain of comparisons the loop waits on.
Float4 higherPeaks(const float* c, uint32_t lag, Float4 highest) {
  const Float4 zero = {};
  const Float4 at = load4(c + lag);
  const Int4 peak = (at > load4(c + lag - 1)) & (at >= load4(c + lag + 1)) & (at > zero);
  return (peak & (at > highest)) ? at : highest;
}

float highestPeak(const float* c, uint32_t begin, uint32_t end) {
  Float4 highest = {};
  Float4 highestOther = {};
  uint32_t lag = begin;
  for (; lag + 8 <= end; lag += 8) {
    highest = higherPeaks(c, lag, highest);
    highestOther = higherPeaks(c, lag + 4, highestOther);
  }
  if (lag + 4 <= end) {
    highest = higherPeaks(c, lag, highest);
    lag += 4;
  }
  highest = highestOther > highest ? highestOther : highest;
  float best = std::max(std::max(highest[0], highest[1]), std::max(highest[2], highest[3]));
  for (; lag < end; ++lag) {
    if (isPeakAt(c, lag) && c[lag] > best) best = c[lag];
  }
  return best;
}

// The first lag in [begin, end) at which c equals `height` (`end` when none
// does).
uint32_t firstLagAt(const float* c, float height, uint32_t begin, uint32_t end) {
  uint32_t lag = begin;
  while (lag < end && c[lag] != height) ++lag;
  return lag;
}

// How far from a lag its multiples and the previous hop's lag are looked for:
// about 3 %, half a semitone, and two samples at least.
uint32_t spreadAround(uint32_t lag) {
  return std::max(2u, lag / 32);
}

// Whether `longer` lies within spreadAround(longer) of a whole multiple of
// `lag`. Every multiple of a period is a period too, so the highest peak of a
// periodic frame lies at a multiple of its period; a shorter peak that does
// not divide it (a frame whose highest peak is at 2.5 times that lag) is not
// the period.
bool dividesLag(uint32_t lag, uint32_t longer) {
  const uint32_t multiple = (longer + lag / 2) / lag;
  if (multiple == 0) return false;
  const uint32_t product = multiple * lag;
  const uint32_t distance = product > longer ? product - longer : longer - product;
  return distance <= spreadAround(longer);
}

// Where the peak of c at `lag` truly lies, between lag - 1 and lag + 1:
// the vertex of the parabola through its three values, in double. The peak
// is higher than its left neighbour and not lower than its right one, so the
// parabola opens downward and the vertex lies within half a sample of `lag`.
double refinedLag(const float* c, uint32_t lag) {
  const double before = static_cast<double>(c[lag - 1]);
  const double at = static_cast<double>(c[lag]);
  const double after = static_cast<double>(c[lag + 1]);
  return static_cast<double>(lag) + 0.5 * (before - after) / (before - 2.0 * at + after);
}

// The largest value of c within `spread` of `centre`.
float largestNear(const float* c, uint32_t centre, uint32_t spread) {
  return *std::max_element(c + (centre - spread), c + centre + spread + 1);
}

// Whether the choice passes `lag` over for twice it. A strong second harmonic
// (on a formant an octave above the voice) makes a peak at half the period
// nearly as high as the period's; the period's peak stands clearly higher at
// twice the lag. Three times the lag is one and a half times that period,
// where such a voice is in opposite phase and c falls well below its value at
// twice the lag; a voice whose period is `lag` itself stands about as high
// there, and keeps `lag`.
bool passedOverForTwice(const float* c, uint32_t lag, uint32_t end) {
  const uint32_t spread = spreadAround(lag);
  if (2 * lag + spread >= end) return false;
  const float atTwice = largestNear(c, 2 * lag, spread);
  if (atTwice <= c[lag] + kRiseAtTwice) return false;
  const bool asHighAtThrice =
      3 * lag + spread < end && largestNear(c, 3 * lag, spread) + kRiseAtTwice >= atTwice;
  return !asHighAtThrice;
}

struct Peak {
  float height = 0.0f;
  uint32_t lag = 0;
};

// The highest peak of c within spreadAround(lag) of `lag` and inside
// [begin, end); a zero Peak when there is none.
Peak peakNear(const float* c, uint32_t lag, uint32_t begin, uint32_t end) {
  const uint32_t spread = spreadAround(lag);
  const uint32_t from = std::max(begin, lag > spread ? lag - spread : 0u);
  const uint32_t to = std::min(end, lag + spread + 1);
  Peak best;
  for (uint32_t k = from; k < to; ++k) {
    if (isPeakAt(c, k) && c[k] > best.height) best = {c[k], k};
  }
  return best;
}

// Whether c near three times the peak's lag stands clearly lower than the
// peak (by more than kRiseAtTwice): a hint that the lag is half a period
// rather than the period, which stands as high at every multiple.
bool doubtedAtThrice(const float* c, Peak peak, uint32_t end) {
  const uint32_t spread = spreadAround(peak.lag);
  return 3 * peak.lag + spread < end &&
         largestNear(c, 3 * peak.lag, spread) + kRiseAtTwice < peak.height;
}

// At a note change, and on frames that hold a period and its double about
// equally, the choice can jump an octave for a hop and back. When the chosen
// lag is about twice or half the previous hop's, the peak at the previous
// lag is kept where the frame gives it as much weight:
//   - read an octave below (chosen near 2 Q, Q the previous lag): the peak
//     near Q is kept when it is voiced, reaches kNearHighest of the chosen
//     one and would not be passed over for twice it; the bar against the
//     highest peak (often a long lag, where c is noisier) does not apply;
//   - read an octave above (chosen near Q / 2): the peak near Q is kept when
//     it stands at least as high as the chosen one and c near three times the
//     chosen lag doubts it, for at most overlap - 1 hops in a row, so that a
//     voice which did leap up an octave is followed once the frame holds only
//     the new note.
Peak keptOctave(CorrectionEngine& engine, const float* c, Peak chosen, uint32_t begin,
                uint32_t end) {
  const uint32_t last = engine.detection.lastLag;
  const auto near = [](uint32_t lag, uint32_t target, uint32_t spread) {
    return lag + spread >= target && lag <= target + spread;
  };
  bool keptLonger = false;
  if (last != 0) {
    const Peak previous = peakNear(c, last, begin, end);
    if (previous.lag != 0 && near(chosen.lag, 2 * last, 2 * spreadAround(last))) {
      if (previous.height >= kNearHighest * chosen.height &&
          !passedOverForTwice(c, previous.lag, end)) {
        // Below the voiced threshold the frame cannot tell the two apart: the
        // hop is left unvoiced (a zero lag at the previous peak's height).
        chosen = previous.height >= engine.voicedThreshold ? previous : Peak{previous.height, 0};
      }
    } else if (previous.lag != 0 && near(2 * chosen.lag, last, spreadAround(last)) &&
               previous.height >= chosen.height && doubtedAtThrice(c, chosen, end) &&
               engine.detection.keptLongerLagHops + 1 < engine.overlap) {
      chosen = previous;
      keptLonger = true;
    }
  }
  engine.detection.keptLongerLagHops = keptLonger ? engine.detection.keptLongerLagHops + 1 : 0;
  return chosen;
}

}  // namespace

// audio thread, instance lock held
void choosePitch(CorrectionEngine& engine) {
  const float* r = engine.detection.fftTime.get();
  // The spectrum arrays are free once the autocorrelation is formed.
  float* c = engine.detection.fftRe.get();
  const uint32_t end = lagSearchEnd(engine);
  const uint32_t begin = std::max(firstLagBelowZero(r, 1, end), engine.detection.lagMin);

  Peak chosen;
  float highest = 0.0f;
  if (begin < end) {
    normaliseByOverlap(engine, engine.detection.fftIm.get(), c, begin - 1, end + 1);
    highest = highestPeak(c, begin, end);
    const float bar = std::max(engine.voicedThreshold, kNearHighest * highest);
    for (uint32_t lag = begin; lag < end; ++lag) {
      // The bar is at least the voiced threshold, so every candidate is above 0.
      if (!isPeakAt(c, lag) || c[lag] < bar || passedOverForTwice(c, lag, end)) continue;
      chosen = {c[lag], lag};
      break;
    }
  }

  if (chosen.lag != 0 && chosen.lag < engine.detection.lagMax) {
    chosen = keptOctave(engine, c, chosen, begin, end);
    const uint32_t highestLag = firstLagAt(c, highest, begin, end);
    if (chosen.lag != 0 &&
        !dividesLag(std::min(chosen.lag, highestLag), std::max(chosen.lag, highestLag))) {
      // The highest peak lies at no multiple of the chosen lag (the frame
      // holds a longer pattern, say at 2.5 times it): neither is trusted.
      chosen = {};
    }
    engine.detection.lastLag = chosen.lag;
    if (chosen.lag == 0) {
      // Read an octave below the previous hop only because the previous
      // period's peak fell short of the voiced threshold, or a lag the
      // highest peak does not confirm: unvoiced.
      engine.confidence = chosen.height;
      return;
    }
  } else {
    engine.detection.lastLag = 0;
    engine.detection.keptLongerLagHops = 0;
  }

  if (chosen.lag == 0) {
    // No lag is periodic enough: unvoiced, at the height of the best there is.
    // Without any peak the previous confidence stands.
    if (highest > 0.0f) engine.confidence = highest;
    if (highest == 0.0f && engine.confidence >= engine.voicedThreshold) {
      engine.inPitch = pitchOfPeriod(engine.refA, engine.detection.periodMin);
    }
    return;
  }
  if (chosen.lag >= engine.detection.lagMax) {
    // The voice's period lies beyond the longest one corrected: it is left as
    // sung rather than read at a shorter lag that is not its period.
    engine.confidence = 0.0f;
    return;
  }
  const double lag = refinedLag(c, chosen.lag);
  const float period = static_cast<float>(lag / static_cast<double>(engine.engineRate));
  engine.inPitch = pitchOfPeriod(engine.refA, period);
  engine.confidence = chosen.height;
}

// audio thread, instance lock held
void detectPitch(CorrectionEngine& engine) {
  const uint32_t n = engine.bufSize;
  float* r = engine.detection.fftTime.get();
  float* re = engine.detection.fftRe.get();
  float* im = engine.detection.fftIm.get();

  // A frame whose every sample is zero (silence) has an autocorrelation of
  // zeros: both
  // transforms are skipped, and the frame is searched as silence below.
  if (copyFrame(engine, r)) {
    forwardTransform(*engine.detection.fft, r, re, im);
    // Clearing the DC bin removes the frame's mean from the autocorrelation.
    re[0] = 0.0f;
    im[0] = 0.0f;
    powerSpectrum(re, im, engine.detection.corrSize);
    inverseTransform(*engine.detection.fft, re, im, r);
  } else {
    r[0] = 0.0f;
  }

  // A frame whose energy is zero, too small for its reciprocal to be a float,
  // or not finite carries no pitch: it is searched as silence, where no lag
  // qualifies. (A NaN or infinite energy leaves the scale at 0.) A frame of
  // zeros leaves r[0] at 0, so a usable scale means the transforms ran.
  const float energy = r[0];
  const float scale = energy > 0.0f ? static_cast<float>(1.0 / static_cast<double>(energy)) : 0.0f;
  if (scale > 0.0f && std::isfinite(scale)) {
    sumEnergyScalingFrame(engine, im, r, scale);
  } else {
    std::fill(r + 1, r + n, 0.0f);
    std::fill(im, im + engine.detection.corrSize, 0.0f);
  }
  r[0] = 1.0f;

  choosePitch(engine);
}

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
