// The floating-point control state a host runs its calls into a plug-in with,
// and expects back after every call: MXCSR (rounding, flushing, exception
// masks and flags) and the x87 control word.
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
  control.mxcsr = _mm_getcsr();
  uint16_t word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  control.x87 = word;
#endif
  return control;
}

inline void setMxcsr(uint32_t mxcsr) {
#if defined(__x86_64__) || defined(__i386__)
  _mm_setcsr(mxcsr);
#else
  (void)mxcsr;
#endif
}

// An MXCSR hosts may run with: every exception masked (bits 7 to 12) but
// those asked unmasked, rounding mode 0 to 3 (nearest, down, up, toward zero)
// and the flush bits as asked, no flag raised.
struct HostMxcsr {
  uint32_t rounding = 0;
  bool unmaskInvalid = false;
  bool unmaskDivideByZero = false;
  bool unmaskOverflow = false;
  bool flushToZero = false;
  bool denormalsAreZero = false;

  uint32_t bits() const {
    uint32_t mxcsr = 0x1F80 | (rounding & 3) << 13;
    if (unmaskInvalid) mxcsr &= ~uint32_t{0x0080};
    if (unmaskDivideByZero) mxcsr &= ~uint32_t{0x0200};
    if (unmaskOverflow) mxcsr &= ~uint32_t{0x0400};
    if (flushToZero) mxcsr |= 0x8000;
    if (denormalsAreZero) mxcsr |= 0x0040;
    return mxcsr;
  }
};

}  // namespace fuzz
