// Counts heap allocations made anywhere in the process, the plug-in module
// included, while counting is switched on.
#pragma once

#include <cstddef>

namespace allocation_counter {

// False where the allocator cannot be interposed (sanitizer builds bring their own).
bool available();
void start();
// The number of allocations since start().
size_t stop();

}  // namespace allocation_counter
