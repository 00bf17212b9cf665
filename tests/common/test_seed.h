// The seed of a test's random signal: the test's own fixed seed, or the one in
// TONEQUIVER_SEED when that is set, so that a failure found with another seed
// can be run again. A failing check names the seed it ran with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace test {

inline uint32_t seedFromEnvironment(uint32_t fixed) {
  const char* text = std::getenv("TONEQUIVER_SEED");
  if (text == nullptr || *text == '\0') return fixed;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 0);
  // A value that is not a whole number would silently run the fixed seed.
  if (*end != '\0') ADD_FAILURE() << "TONEQUIVER_SEED is not a number: " << text;
  return static_cast<uint32_t>(value);
}

// Keep the object alive over the checks that use the seed.
class TestSeed {
 public:
  // The place of the declaration, which the trace names. (std::source_location
  // is not there for clang on this standard library.)
  explicit TestSeed(uint32_t fixed, const char* file = __builtin_FILE(),
                    int line = __builtin_LINE())
      : value_(seedFromEnvironment(fixed)),
        trace_(file, line, "TONEQUIVER_SEED=" + std::to_string(value_)) {}

  uint32_t value() const { return value_; }

 private:
  uint32_t value_;
  ::testing::ScopedTrace trace_;
};

}  // namespace test
