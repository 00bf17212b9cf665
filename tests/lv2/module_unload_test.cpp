// Hosts that rescan their plug-ins load and unload the bundle's module many
// times in one process; nothing a load allocates may stay behind.
#include <gtest/gtest.h>

#include <stdexcept>

#include "heap_in_use.h"
#include "lv2_module.h"

namespace lv2test {
namespace {

constexpr int kLoads = 2000;
constexpr std::ptrdiff_t kMaxGrowth = 1 << 20;

TEST(Lv2ModuleUnload, RepeatedLoadsLeaveTheHeapAsItWas) {
  if (TONEQUIVER_SANITIZED) {
    GTEST_SKIP() << "sanitizer builds take the C++ runtime from the host, and their "
                    "allocator keeps its own count; their leak checker covers this";
  }
  // A scan: load, create an instance at a rate, clean it up, unload.
  const std::ptrdiff_t growth = testutil::heapGrowthOver(kLoads, [] {
    Lv2Module module;
    ASSERT_NE(module.descriptor(), nullptr) << module.error();
    LV2_Handle instance = module.instantiate(48000.0);
    EXPECT_NE(instance, nullptr);
    if (instance != nullptr) module.descriptor()->cleanup(instance);
  });
  EXPECT_LT(growth, kMaxGrowth) << "after " << kLoads << " loads";
  EXPECT_THROW(throw std::runtime_error("host"), std::runtime_error);
}

}  // namespace
}  // namespace lv2test
