// Whether two blocks of samples are the same bit for bit: the vector paths,
// the host precisions and the plain forms must agree to the last bit, which
// == on floats would not check (it takes -0 for +0 and no NaN for itself).
#pragma once

#include <cstring>
#include <vector>

namespace test {

inline bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

}  // namespace test
