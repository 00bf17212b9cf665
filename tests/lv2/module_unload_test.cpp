// Hosts that rescan their plug-ins load and unload the bundle's module many
// times in one process; nothing a load allocates may stay behind.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/core/lv2.h>

#include <cstring>
#include <stdexcept>

#include "heap_in_use.h"
#include "plugin_uri.h"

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
    void* module = dlopen(TONEQUIVER_LV2_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    using DescriptorFunction = const LV2_Descriptor* (*)(uint32_t);
    auto entry = reinterpret_cast<DescriptorFunction>(dlsym(module, "lv2_descriptor"));
    const LV2_Descriptor* descriptor = entry != nullptr ? entry(0) : nullptr;
    ASSERT_NE(descriptor, nullptr);
    EXPECT_STREQ(descriptor->URI, tonequiver::lv2::kPluginUri);
    const LV2_Feature* const noFeatures[] = {nullptr};
    LV2_Handle instance =
        descriptor->instantiate(descriptor, 48000.0, TONEQUIVER_LV2_BUNDLE "/", noFeatures);
    EXPECT_NE(instance, nullptr);
    if (instance != nullptr) descriptor->cleanup(instance);
    dlclose(module);
  });
  EXPECT_LT(growth, kMaxGrowth) << "after " << kLoads << " loads";
  EXPECT_THROW(throw std::runtime_error("host"), std::runtime_error);
}

}  // namespace
}  // namespace lv2test
