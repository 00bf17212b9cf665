// Four characters packed into 32 bits, first character in the most
// significant byte: the form of plug-in IDs and of the magic numbers that mark
// effect records and program files. Shared by the plug-in framework and the
// binary interface without either including the other.
#pragma once

#include <cstdint>

namespace fourcc {

constexpr int32_t code(const char (&chars)[5]) {
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(chars[0])) << 24) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(chars[1])) << 16) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(chars[2])) << 8) |
                              static_cast<uint32_t>(static_cast<unsigned char>(chars[3])));
}

}  // namespace fourcc
