// The floating-point control state the plug-in computes in, set for the
// length of one block or one host call and the caller's given back on exit.
//
// Hosts leave the control state as they like: another rounding mode changes
// most output samples, an unmasked overflow or invalid operation traps on a
// loud or non-finite input. So the state is set whole, whatever the caller
// had: round to nearest and every exception masked. Inside a block the engine
// also flushes subnormal results and reads subnormal operands as zero:
// decaying tails (a filter ringing out after a loud note, silence after a
// voice) would otherwise fill its single-precision states with subnormal
// numbers, which cost many times the normal arithmetic on x86. Every other
// call computes without flushing, as it always has under a host's default
// state.
//
// On exit the caller's state comes back exactly as it was, exception flags
// included, so the flags raised in here never reach it. The 32-bit x86 build
// keeps its arithmetic in SSE, but values still pass through the x87 unit
// (return values, the C runtime's mathematics functions), so its control word
// is set and restored as well.
#pragma once

#include <cstdint>

#include "level_namespace.h"

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#define TONEQUIVER_HAS_MXCSR 1
#endif
#if defined(__i386__)
#define TONEQUIVER_HAS_X87_STATE 1
#endif

namespace tonequiver {
TONEQUIVER_OPEN_LEVEL_NAMESPACE

namespace fpstate {
// MXCSR: every exception masked (bits 7 to 12), round to nearest (bits 13
// and 14 clear), no flag raised.
inline constexpr uint32_t kCall = 0x1F80;
// The same with flush-to-zero (bit 15) and denormals-are-zero (bit 6).
inline constexpr uint32_t kBlock = kCall | 0x8040;
// x87 control word: every exception masked, 64-bit precision, round to
// nearest: the unit's own state after initialisation.
inline constexpr uint16_t kX87Control = 0x037F;
}  // namespace fpstate

template <uint32_t kMxcsr>
class FpStateScope {
 public:
  FpStateScope() {
#if TONEQUIVER_HAS_X87_STATE
    // Storing the environment also masks every x87 exception.
    __asm__ volatile("fnstenv %0" : "=m"(savedX87_));
    const uint16_t control = fpstate::kX87Control;
    __asm__ volatile("fldcw %0" : : "m"(control));
#endif
#if TONEQUIVER_HAS_MXCSR
    savedMxcsr_ = _mm_getcsr();
    _mm_setcsr(kMxcsr);
#endif
  }
  ~FpStateScope() {
#if TONEQUIVER_HAS_MXCSR
    _mm_setcsr(savedMxcsr_);
#endif
#if TONEQUIVER_HAS_X87_STATE
    __asm__ volatile("fldenv %0" : : "m"(savedX87_));
#endif
  }
  FpStateScope(const FpStateScope&) = delete;
  FpStateScope& operator=(const FpStateScope&) = delete;

 private:
#if TONEQUIVER_HAS_MXCSR
  unsigned int savedMxcsr_ = 0;
#endif
#if TONEQUIVER_HAS_X87_STATE
  // The x87 environment in its 32-bit protected-mode layout.
  struct X87Environment {
    uint16_t words[14];
  } savedX87_;
#endif
};

// Around a block of the engine.
using DenormalGuard = FpStateScope<fpstate::kBlock>;
// Around every call a host makes into the plug-in.
using HostCallFpState = FpStateScope<fpstate::kCall>;

TONEQUIVER_CLOSE_LEVEL_NAMESPACE
}  // namespace tonequiver
