// A single-precision value held widened to double in both lanes of a pair.
//
// The synthesis lattice computes with its state and coefficients as pairs of
// doubles (its two evaluation passes ride in the lanes). Kept in that form,
// a value is loaded by one plain load each sample; kept as a float, it would
// be widened and copied into the second lane every time, two operations on
// the same pipes as the lattice's own additions and roundings. The pair only
// ever holds a float's exact value, so reading it back as a float loses
// nothing and the state is the same bit for bit.
#pragma once

#include <memory>

#include "double_lanes.h"

namespace tonequiver {

// A float in both lanes of a pair of doubles. Inlined into every caller: the
// vector paths' objects are built for different instruction sets
// (double_lanes.h).
TONEQUIVER_LANES_INLINE Double2 inBothLanes(float value) {
  const double wide = static_cast<double>(value);
  return Double2{wide, wide};
}

struct SingleInPair {
  Double2 lanes = {0.0, 0.0};

  TONEQUIVER_LANES_INLINE SingleInPair& operator=(float value) {
    lanes = inBothLanes(value);
    return *this;
  }
  // Exact: the lanes hold a float's value.
  TONEQUIVER_LANES_INLINE operator float() const { return static_cast<float>(lanes[0]); }
};

// A zero-filled array of them owned by the engine. Sized only during setup.
using SingleInPairArray = std::unique_ptr<SingleInPair[]>;

}  // namespace tonequiver
