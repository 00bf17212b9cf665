// The "kept" measure (kept_measure.h says what it measures).
#include "kept_measure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "real_fft.h"

namespace tonequiver::formant_keep {
namespace {

// The band the envelope is compared in: the first formants and the upper
// voice band, below where festival's and most voices' harmonics fade.
constexpr double kBandLowHz = 200.0;
constexpr double kBandHighHz = 4500.0;
// Harmonics further below the strongest than this are noise-dominated and
// counted at this floor, so that the gaps between formants do not rule the fit.
constexpr double kFloorDb = 60.0;
// The part of a clip measured: past an effect's onset and its fade-in.
constexpr double kStartShare = 0.3;
constexpr double kEndShare = 0.9;

int frameSizeFor(int rate) {
  int n = 1024;
  while (n < rate / 10) n *= 2;  // at least 100 ms: harmonics 2-3 Hz apart resolve
  return n;
}

std::vector<double> meanPowerSpectrum(const std::vector<double>& samples, int rate) {
  const int n = frameSizeFor(rate);
  RealFft fft(n);
  std::vector<float> frame(static_cast<size_t>(n)), re(static_cast<size_t>(n / 2 + 1)),
      im(static_cast<size_t>(n / 2 + 1));
  std::vector<double> power(static_cast<size_t>(n / 2 + 1), 0.0);
  const auto begin = static_cast<size_t>(kStartShare * static_cast<double>(samples.size()));
  const auto end = static_cast<size_t>(kEndShare * static_cast<double>(samples.size()));
  int frames = 0;
  for (size_t start = begin; start + static_cast<size_t>(n) <= end;
       start += static_cast<size_t>(n / 2)) {
    for (int j = 0; j < n; ++j) {
      const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * j / n);
      frame[static_cast<size_t>(j)] =
          static_cast<float>(window * samples[start + static_cast<size_t>(j)]);
    }
    fft.forward(frame.data(), re.data(), im.data());
    for (size_t k = 0; k < power.size(); ++k) {
      const auto real = static_cast<double>(re[k]);
      const auto imaginary = static_cast<double>(im[k]);
      power[k] += real * real + imaginary * imaginary;
    }
    ++frames;
  }
  if (frames > 0) {
    for (double& p : power) p /= frames;
  }
  return power;
}

// The power of all bins within halfWidthHz of hz.
double powerNear(const std::vector<double>& power, double binHz, double hz, double halfWidthHz) {
  const auto last = static_cast<long>(power.size()) - 1;
  const long lo = std::max(0L, std::lround((hz - halfWidthHz) / binHz));
  const long hi = std::min(last, std::lround((hz + halfWidthHz) / binHz));
  double sum = 0.0;
  for (long k = lo; k <= hi; ++k) sum += power[static_cast<size_t>(k)];
  return sum;
}

// The power of a harmonic: all bins within 0.3 of the fundamental around it,
// which holds the window's main lobe wherever the peak falls between bins and
// a slight wobble of the pitch.
double harmonicPower(const std::vector<double>& power, double binHz, double hz,
                     double fundamentalHz) {
  return powerNear(power, binHz, hz, 0.3 * fundamentalHz);
}

// The fundamental within 6 % of the guess whose first eight harmonics carry
// the most power, each taken within a bin of where it would lie. A wider
// window holds a harmonic's whole main lobe over a span of candidates: a
// voice whose power is in its first harmonic then read up to 3 % off its
// pitch, and its upper harmonics were read between the lines.
double refineFundamental(const std::vector<double>& power, double binHz, double guessHz) {
  double bestHz = guessHz;
  double bestPower = -1.0;
  for (double hz = guessHz * 0.94; hz <= guessHz * 1.06; hz += guessHz * 0.0005) {
    double sum = 0.0;
    for (int h = 1; h <= 8; ++h) sum += powerNear(power, binHz, h * hz, binHz);
    if (sum > bestPower) {
      bestPower = sum;
      bestHz = hz;
    }
  }
  return bestHz;
}

// A signal's envelope at hz, in dB: the power of its harmonics averaged
// under a Gaussian of the given width. Both signals are smoothed to the same
// width, that of the wider harmonic spacing, so that neither shows detail
// the other's harmonics cannot: an envelope read off harmonics f0 apart
// knows nothing finer than f0. NaN where no harmonic lies near.
double envelopeAt(const HarmonicLevels& levels, double hz, double width) {
  double weighted = 0.0, weights = 0.0;
  for (size_t h = 0; h < levels.levelsDb.size(); ++h) {
    const double distance = (hz - static_cast<double>(h + 1) * levels.fundamentalHz) / width;
    if (std::abs(distance) > 4.0) continue;
    const double w = std::exp(-0.5 * distance * distance);
    weighted += w * std::pow(10.0, levels.levelsDb[h] / 10.0);
    weights += w;
  }
  if (weights < 0.5) return std::numeric_limits<double>::quiet_NaN();
  return 10.0 * std::log10(weighted / weights);
}

}  // namespace

HarmonicLevels measureHarmonics(const std::vector<double>& samples, int rate,
                                double fundamentalGuessHz) {
  const std::vector<double> power = meanPowerSpectrum(samples, rate);
  const double binHz = static_cast<double>(rate) / frameSizeFor(rate);
  HarmonicLevels levels;
  levels.fundamentalHz = refineFundamental(power, binHz, fundamentalGuessHz);
  const double topHz = std::min(kBandHighHz * 1.6, 0.45 * rate);
  for (int h = 1; h * levels.fundamentalHz <= topHz; ++h) {
    const double p = harmonicPower(power, binHz, h * levels.fundamentalHz, levels.fundamentalHz);
    levels.levelsDb.push_back(10.0 * std::log10(p + 1e-30));
  }
  const double strongest = *std::max_element(levels.levelsDb.begin(), levels.levelsDb.end());
  for (double& db : levels.levelsDb) db = std::max(db, strongest - kFloorDb);
  return levels;
}

namespace {

struct LevelAt {
  double hz;
  double db;
};

constexpr double kScaleStep = 0.02;  // semitones between the scales tried

// The scale of the reference envelope that fits the output's levels best,
// searched from 7 semitones beyond the pitch shift on one side to 7 beyond 0
// on the other. The two may differ by a constant gain: the misfit is the
// spread of their difference.
template <typename Reference>
KeptResult bestScale(const Reference& reference, const std::vector<LevelAt>& output,
                     double pitchShiftSemitones) {
  KeptResult best;
  double bestError = std::numeric_limits<double>::infinity();
  const double from = std::min(0.0, pitchShiftSemitones) - 7.0;
  const double to = std::max(0.0, pitchShiftSemitones) + 7.0;
  for (double shift = from; shift <= to + 1e-9; shift += kScaleStep) {
    const double scale = std::pow(2.0, shift / 12.0);
    double sum = 0.0, sumSquares = 0.0;
    size_t count = 0;
    for (const LevelAt& point : output) {
      const double expected = reference(point.hz / scale);
      if (std::isnan(expected)) continue;
      const double difference = point.db - expected;
      sum += difference;
      sumSquares += difference * difference;
      ++count;
    }
    // The scale must leave most of the band to compare.
    if (count < 6 || count < output.size() * 3 / 4) continue;
    const double n = static_cast<double>(count);
    const double error = sumSquares / n - (sum / n) * (sum / n);
    if (error < bestError) {
      bestError = error;
      best.formantShiftSemitones = shift;
      best.fitErrorDb = std::sqrt(std::max(0.0, error));
    }
  }
  best.pitchShiftSemitones = pitchShiftSemitones;
  // A best fit at either end of the search is no fit: the misfit still
  // falls beyond it, and the reading would be the search's edge (a warped
  // sung vowel whose envelope fitted no scale within 7.5 dB read +7.00).
  // Neither is a search where no scale left enough of the band to compare.
  if (!std::isfinite(bestError) || best.formantShiftSemitones - from < kScaleStep / 2.0 ||
      to - best.formantShiftSemitones < kScaleStep / 2.0) {
    best.formantShiftSemitones = std::numeric_limits<double>::quiet_NaN();
    best.kept = std::numeric_limits<double>::quiet_NaN();
    return best;
  }
  best.kept = 1.0 - best.formantShiftSemitones / pitchShiftSemitones;
  return best;
}

// The shift the effect gave the pitch, which an effect that also snaps to a
// scale makes differ from the one asked for.
double measuredShift(double inputHz, double outputHz) {
  return 12.0 * std::log2(outputHz / inputHz);
}

}  // namespace

KeptResult measureKept(const HarmonicLevels& input, const HarmonicLevels& output) {
  const double width = 0.6 * std::max(input.fundamentalHz, output.fundamentalHz);
  // The output's envelope on a logarithmic grid over the band.
  constexpr int kPoints = 240;
  std::vector<LevelAt> smoothed;
  for (int i = 0; i < kPoints; ++i) {
    const double hz =
        kBandLowHz * std::pow(kBandHighHz / kBandLowHz, static_cast<double>(i) / (kPoints - 1));
    const double db = envelopeAt(output, hz, width);
    if (!std::isnan(db)) smoothed.push_back({hz, db});
  }
  return bestScale([&](double hz) { return envelopeAt(input, hz, width); }, smoothed,
                   measuredShift(input.fundamentalHz, output.fundamentalHz));
}

KeptResult measureKept(const std::vector<double>& input, const std::vector<double>& output,
                       int rate, double fundamentalGuessHz, double pitchShiftSemitones) {
  const HarmonicLevels in = measureHarmonics(input, rate, fundamentalGuessHz);
  const HarmonicLevels out =
      measureHarmonics(output, rate, in.fundamentalHz * std::pow(2.0, pitchShiftSemitones / 12.0));
  return measureKept(in, out);
}

KeptResult measureKept(const VowelEnvelope& envelope, const std::vector<double>& output, int rate,
                       double fundamentalHz, double pitchShiftSemitones) {
  const HarmonicLevels out =
      measureHarmonics(output, rate, fundamentalHz * std::pow(2.0, pitchShiftSemitones / 12.0));
  // Harmonics at the floor say only that they are weak: left out.
  const double floorDb = *std::min_element(out.levelsDb.begin(), out.levelsDb.end());
  std::vector<LevelAt> harmonics;
  for (size_t h = 0; h < out.levelsDb.size(); ++h) {
    const double hz = static_cast<double>(h + 1) * out.fundamentalHz;
    if (hz >= kBandLowHz && hz <= kBandHighHz && out.levelsDb[h] > floorDb + 1.0) {
      harmonics.push_back({hz, out.levelsDb[h]});
    }
  }
  // The generator's levels: the resonances over a flat source.
  const auto reference = [&](double hz) { return 20.0 * std::log10(envelope.gain(hz)); };
  return bestScale(reference, harmonics, measuredShift(fundamentalHz, out.fundamentalHz));
}

}  // namespace tonequiver::formant_keep
