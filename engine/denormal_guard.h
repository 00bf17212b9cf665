// Flush-to-zero for the length of one block: decaying tails (a filter ringing
// out after a loud note, silence after a voice) would otherwise fill the
// engine's single-precision states with subnormal numbers, which cost many
// times the normal arithmetic on x86. The caller's mode is restored on exit.
#pragma once

#include "engine_code.h"

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#define TONEQUIVER_HAS_MXCSR 1
#endif

namespace tonequiver {
TONEQUIVER_ENGINE_CODE_BEGIN

class DenormalGuard {
 public:
#if TONEQUIVER_HAS_MXCSR
  // Flush-to-zero (bit 15) and denormals-are-zero (bit 6).
  static constexpr unsigned int kFlushModes = 0x8040;
  DenormalGuard() : saved_(_mm_getcsr()) {
    _mm_setcsr(saved_ | kFlushModes);
  }
  ~DenormalGuard() {
    _mm_setcsr(saved_);
  }
#else
  DenormalGuard() = default;
#endif
  DenormalGuard(const DenormalGuard&) = delete;
  DenormalGuard& operator=(const DenormalGuard&) = delete;

 private:
#if TONEQUIVER_HAS_MXCSR
  unsigned int saved_;
#endif
};

TONEQUIVER_ENGINE_CODE_END
}  // namespace tonequiver
