// The floating-point control bits a host runs with and expects back after
// every call into a plug-in: MXCSR's rounding, flush and exception-mask bits
// and the x87 control word. Status flags are left out: any arithmetic may
// raise them.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace fuzz {

struct FpControl {
  uint32_t mxcsr = 0;
  uint16_t x87 = 0;
  bool operator==(const FpControl&) const = default;
};

inline FpControl readFpControl() {
  FpControl control;
#if defined(__x86_64__) || defined(__i386__)
  constexpr uint32_t kStatusFlags = 0x3F;
  control.mxcsr = _mm_getcsr() & ~kStatusFlags;
  uint16_t word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  control.x87 = word;
#endif
  return control;
}

// Flush-to-zero (bit 15) and denormals-are-zero (bit 6) as hosts may leave
// them; rounding and exception masks stay at their defaults.
inline void setFlushBits(bool flushToZero, bool denormalsAreZero) {
#if defined(__x86_64__) || defined(__i386__)
  uint32_t mxcsr = _mm_getcsr() & ~uint32_t{0x8040};
  if (flushToZero) mxcsr |= 0x8000;
  if (denormalsAreZero) mxcsr |= 0x0040;
  _mm_setcsr(mxcsr);
#else
  (void)flushToZero;
  (void)denormalsAreZero;
#endif
}

}  // namespace fuzz
