/*
 * Adds one windowed grain, resampled by cubic interpolation, to a ring of at least bufSize
 * samples, centred half a ring past outRead.
 */
#include "pitch_shifter_reference.h"

namespace tonequiver {

void referenceEmission(const CorrectionEngine& e, uint32_t grainSize, std::vector<float>& out) {
  const int32_t n = static_cast<int32_t>(e.bufSize);
  // A grain of 300 at ratio 1.5 gives length 200, so b runs from -100 to 99. Lengths 0 and 1 leave
  // the loop empty, so there is no division by zero.
  int32_t length = static_cast<int32_t>(static_cast<double>(grainSize) / e.phaseIncRatio);
  if (length >= n / 2) length = n / 2 - 1;
  const int32_t base = n / 2 + static_cast<int32_t>(e.outRead);
  const double c = static_cast<double>(1.0f / 6.0f);
  for (int32_t b = (-length) / 2; b < length / 2; ++b) {
    const float w = e.shifter.grainWindow[n / 2 + (b * n) / length];
    const float pos = static_cast<float>(b * e.phaseIncRatio);
    // Truncates towards zero: -1.5 gives -1, where floor would choose other neighbours.
    const int32_t i0 = static_cast<int32_t>(pos);
    const auto x0 = static_cast<double>(e.shifter.grainBuf[(i0 - 1 + n) % n]);
    const auto x1 = static_cast<double>(e.shifter.grainBuf[(i0 + n) % n]);
    const auto x2 = static_cast<double>(e.shifter.grainBuf[(i0 + 1 + n) % n]);
    const auto x3 = static_cast<double>(e.shifter.grainBuf[(i0 + 2 + n) % n]);
    const auto p = static_cast<double>(pos);
    // Halfway between x1 and x2 the four weights are about -1/16, 9/16, 9/16 and -1/16.
    float a = static_cast<float>(0.0 - x0 * c * (p - i0) * (p - (i0 + 1)) * (p - (i0 + 2)));
    a = static_cast<float>(x1 * 0.5 * (p - (i0 - 1)) * (p - (i0 + 1)) * (p - (i0 + 2)) +
                           static_cast<double>(a));
    a = static_cast<float>(static_cast<double>(a) -
                           x2 * 0.5 * (p - (i0 - 1)) * (p - i0) * (p - (i0 + 2)));
    a = static_cast<float>(x3 * c * (p - (i0 - 1)) * (p - i0) * (p - (i0 + 1)) +
                           static_cast<double>(a));
    float& slot = out[static_cast<size_t>((b + base + n) % n)];
    slot = static_cast<float>(static_cast<double>(slot) +
                              static_cast<double>(a) * static_cast<double>(w));
  }
}

}  // namespace tonequiver
