// Floating-point control states hosts run with (SSE's MXCSR on x86-64), and a
// way to make one call under such a state and learn what the call left. A
// plug-in must give the same output under each and hand the state back as it
// found it, flags included.
#pragma once

#include <xmmintrin.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testutil {

struct HostFpState {
  const char* name;
  uint32_t mxcsr;
};

// The default: every exception masked (bits 7 to 12), round to nearest,
// nothing flushed, no flag raised.
inline constexpr uint32_t kDefaultMxcsr = 0x1F80;

inline const std::vector<HostFpState>& hostFpStates() {
  static const std::vector<HostFpState> states = {
      {"default", kDefaultMxcsr},
      {"round down", kDefaultMxcsr | 0x2000},
      {"round up", kDefaultMxcsr | 0x4000},
      {"round toward zero", kDefaultMxcsr | 0x6000},
      {"overflow unmasked", kDefaultMxcsr & ~0x0400u},
      {"invalid operation unmasked", kDefaultMxcsr & ~0x0080u},
      {"divide by zero unmasked", kDefaultMxcsr & ~0x0200u},
      {"every exception unmasked, round up", 0x4000},
      {"flush to zero and denormals are zero", kDefaultMxcsr | 0x8040},
      {"flags already raised", kDefaultMxcsr | 0x003F},
  };
  return states;
}

// Runs `call` with the control state set to `mxcsr`, returns to the test's
// own state, and appends `what` to `changedBy` when the call did not leave
// `mxcsr` exactly as it found it.
template <typename Call>
void callUnder(uint32_t mxcsr, const char* what, std::vector<std::string>& changedBy, Call&& call) {
  const unsigned int own = _mm_getcsr();
  _mm_setcsr(mxcsr);
  call();
  const unsigned int left = _mm_getcsr();
  _mm_setcsr(own);
  if (left != mxcsr) changedBy.push_back(what);
}

}  // namespace testutil
