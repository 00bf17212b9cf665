// The bytes the process's allocator has handed out and not yet taken back
// (glibc's own count), for tests that bound what a repeated operation leaves
// behind.
#pragma once

#include <malloc.h>

#include <cstddef>

namespace testutil {

inline std::size_t heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// How much more the heap holds after `repeat` runs of `operation` than after
// the first, which may set up what the process keeps for good (the loader's
// caches, for one).
template <typename Operation>
std::ptrdiff_t heapGrowthOver(int repeat, Operation&& operation) {
  operation();
  const std::size_t before = heapInUse();
  for (int i = 0; i < repeat; ++i) operation();
  return static_cast<std::ptrdiff_t>(heapInUse()) - static_cast<std::ptrdiff_t>(before);
}

}  // namespace testutil
