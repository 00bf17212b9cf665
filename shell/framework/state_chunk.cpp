// The stored-state layout: the magic "tffp", the 32-bit little-endian format
// version 0x10000, then every parameter's value as a 64-bit little-endian IEEE
// double in index order. Byte order is fixed so a state saved on one machine
// loads on any other.
#include <bit>
#include <cstring>

#include "iplug_base.h"

namespace iplug {

namespace {

constexpr uint8_t kMagic[4] = {0x74, 0x66, 0x66, 0x70};
constexpr uint32_t kFormatVersion = 0x10000;
constexpr std::size_t kHeaderSize = 8;

void appendLittleEndian(std::vector<uint8_t>& out, uint64_t bits, int byteCount) {
  for (int i = 0; i < byteCount; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

double readLittleEndianDouble(const uint8_t* bytes) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  return std::bit_cast<double>(bits);
}

}  // namespace

std::vector<uint8_t> IPlugBase::stateChunk() const {
  std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
  appendLittleEndian(out, kFormatVersion, 4);
  for (const Parameter& p : params_) appendLittleEndian(out, std::bit_cast<uint64_t>(p.value), 8);
  return out;
}

bool IPlugBase::loadStateChunk(const uint8_t* data, std::size_t size) {
  std::size_t pos = 0;
  if (size >= kHeaderSize && std::memcmp(data, kMagic, sizeof kMagic) == 0) pos = kHeaderSize;

  // The first parameter without a whole value gets 0 (clamped to its range);
  // later ones keep their values. Nothing past `size` is read.
  bool complete = true;
  for (Parameter& p : params_) {
    if (size - pos < 8) {
      p.setClamped(0.0);
      complete = false;
      break;
    }
    p.setClamped(readLittleEndianDouble(data + pos));
    pos += 8;
  }
  notifyAllParamsChanged();
  return complete;
}

}  // namespace iplug
