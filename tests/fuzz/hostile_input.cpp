/*
 * Generates one sample at a time from a seeded random generator, in the style picked by the last
 * choose() call. That call draws the pitch, level and countdown, and next() then advances them and
 * draws further random numbers where the kind needs them. Both share one generator, so repeating a
 * signal takes the same seed and the same sequence of calls.
 */
#include "hostile_input.h"

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace fuzz {

const char* inputKindName(InputKind kind) {
  static const char* const names[] = {"silence", "voice", "sine",   "noise",       "nyquist",
                                      "burst",   "dc",    "glitch", "huge values", "random bits"};
  // The table follows the enumerators' order, so a new kind needs its name at the same position.
  // InputKind::count has no entry and must not be passed.
  return names[static_cast<int>(kind)];
}

void HostileInput::choose(InputKind kind, double rate) {
  kind_ = kind;
  // NaN fails the comparison and infinity fails isfinite, so the divisions by rate_ in next() get
  // a finite divisor above 1.
  rate_ = rate > 1.0 && std::isfinite(rate) ? rate : 44100.0;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  phase_ = 0.0;
  vibratoPhase_ = 0.0;
  frequency_ = 80.0 * std::pow(10.0, unit(random_));  // 80 Hz ... 800 Hz
  amplitude_ = std::pow(10.0, -3.0 * unit(random_)) * (kind == InputKind::voice ? 0.5 : 1.0);
  if (kind == InputKind::sine) frequency_ = unit(random_) * rate_ / 2.0;
  if (kind == InputKind::dc) amplitude_ = 2.0 * unit(random_) - 1.0;
  // Between 1 sample and a tenth of a second, so at 44100 Hz at most 4410.
  remaining_ = static_cast<int64_t>(unit(random_) * rate_ * 0.1) + 1;
}

double HostileInput::next() {
  std::uniform_real_distribution<double> symmetric(-1.0, 1.0);
  auto voiced = [&] {
    const double vibrato = 1.0 + 0.01 * std::sin(2.0 * std::numbers::pi * vibratoPhase_);
    vibratoPhase_ += 5.0 / rate_;
    phase_ += frequency_ * vibrato / rate_;
    phase_ -= std::floor(phase_);
    double v = 0.0;
    for (int h = 1; h <= 6; ++h) v += std::sin(2.0 * std::numbers::pi * h * phase_) / h;
    // The six harmonics sum to at most 1 + 1/2 + ... + 1/6 = 2.45, so dividing by 2.5 keeps the
    // tone within amplitude_.
    return amplitude_ * v / 2.5;
  };
  switch (kind_) {
    case InputKind::silence:
      return 0.0;
    case InputKind::voice:
      return voiced();
    case InputKind::sine:
      phase_ += frequency_ / rate_;
      phase_ -= std::floor(phase_);
      return amplitude_ * std::sin(2.0 * std::numbers::pi * phase_);
    case InputKind::noise:
      return symmetric(random_);
    case InputKind::nyquist:
      // Here phase_ holds the last sample itself; choose() leaves it at 0, so the first sample is
      // 1.
      phase_ = phase_ > 0.0 ? -1.0 : 1.0;
      return phase_;
    case InputKind::burst:
      if (remaining_ <= 0) return 0.0;
      --remaining_;
      return symmetric(random_) < 0.0 ? -1.0 : 1.0;
    case InputKind::dc:
      return amplitude_;
    case InputKind::glitch: {
      if (--remaining_ > 0) return voiced();
      remaining_ = static_cast<int64_t>((0.5 + symmetric(random_)) * rate_) + 1;
      const double glitches[] = {1e19,
                                 -1e10,
                                 3e38,
                                 std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN(),
                                 1e300,
                                 1e-310};
      return glitches[random_() % std::size(glitches)];
    }
    case InputKind::hugeValues:
      // The exponent runs from 1 to 38, which keeps the magnitude within 1e38 and so finite even
      // as a float.
      return symmetric(random_) * std::pow(10.0, 1.0 + 37.0 * std::abs(symmetric(random_)));
    case InputKind::randomBits:
      if (random_() % 2 == 0) return std::bit_cast<double>(random_());
      return static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(random_())));
    case InputKind::count:
      break;
  }
  return 0.0;
}

}  // namespace fuzz
