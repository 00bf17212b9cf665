// n / d evaluated in double and rounded to single, from a reciprocal of d
// computed ahead of time, for divisions whose divisor is known before the
// dividend: the analysis of a sample then waits for a product, not a division.
//
// The product n·(1/d) lies within 3 units in the last place of the double
// quotient, so both round to the same single unless the product is that close
// to a point halfway between two singles, or lies outside the range of normal
// singles. Only then the division itself is done: the result always equals
// static_cast<float>(n / d).
#pragma once

#include <bit>
#include <cstdint>

#include "level_namespace.h"

namespace tonequiver {
TONEQUIVER_OPEN_LEVEL_NAMESPACE

inline float roundedQuotient(double n, double d, double reciprocalOfD) {
  const double product = n * reciprocalOfD;
  const uint64_t bits = std::bit_cast<uint64_t>(product);
  // The 29 bits below single precision; halfway between two singles is 2^28.
  const uint64_t belowSingle = bits & 0x1FFFFFFFu;
  const bool nearHalfway = belowSingle - (0x10000000u - 4u) <= 8u;
  // Double exponents 898 … 1150: normal singles with a binade to spare below.
  const uint64_t exponent = (bits >> 52) & 0x7FFu;
  const bool outsideNormalRange = exponent - 898u > 1150u - 898u;
  if ((nearHalfway || outsideNormalRange) && product != 0.0) {
    return static_cast<float>(n / d);
  }
  return static_cast<float>(product);
}

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
