// The runner's own small checks: each one is counted, a failure is printed
// with its place and values, and the program exits non-zero when any failed.
// (The runner is cross-built for Windows, where no test framework is at hand.)
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <type_traits>

namespace compat {

struct CheckTally {
  int passed = 0;
  int failed = 0;
};

inline CheckTally& tally() {
  static CheckTally counts;
  return counts;
}

inline bool record(bool ok, const std::string& what, const char* file, int line) {
  if (ok) {
    ++tally().passed;
  } else {
    ++tally().failed;
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what.c_str());
  }
  return ok;
}

template <typename T>
std::string shown(const T& value) {
  std::ostringstream out;
  if constexpr (std::is_convertible_v<T, std::string>) {
    out << '"' << std::string(value) << '"';
  } else {
    out << +value;
  }
  return out.str();
}

}  // namespace compat

#define COMPAT_CHECK(condition) ::compat::record((condition), #condition, __FILE__, __LINE__)

#define COMPAT_CHECK_EQ(actual, expected)                                                          \
  [&](const auto& a_, const auto& e_) {                                                            \
    return ::compat::record(a_ == e_,                                                              \
                            std::string(#actual " == " #expected " (got ") + ::compat::shown(a_) + \
                                ", want " + ::compat::shown(e_) + ")",                             \
                            __FILE__, __LINE__);                                                   \
  }((actual), (expected))
