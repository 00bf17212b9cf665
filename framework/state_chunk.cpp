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

constexpr std::size_t kValueSize = 8;

// Stores `bits` little-endian into `out`, leaving alone every byte that
// already holds its value.
void updateLittleEndian(uint8_t* out, uint64_t bits, std::size_t byteCount) {
  for (std::size_t i = 0; i < byteCount; ++i) {
    const auto byte = static_cast<uint8_t>(bits >> (8 * i));
    if (out[i] != byte) out[i] = byte;
  }
}

double readLittleEndianDouble(const uint8_t* bytes) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  return std::bit_cast<double>(bits);
}

}  // namespace

std::size_t IPlugBase::stateChunkSize() const {
  return kHeaderSize + params_.size() * kValueSize;
}

void IPlugBase::updateStateChunk(uint8_t* out) const {
  for (std::size_t i = 0; i < sizeof kMagic; ++i) updateLittleEndian(out + i, kMagic[i], 1);
  updateLittleEndian(out + sizeof kMagic, kFormatVersion, 4);
  uint8_t* value = out + kHeaderSize;
  for (const Parameter& p : params_) {
    updateLittleEndian(value, std::bit_cast<uint64_t>(p.value), kValueSize);
    value += kValueSize;
  }
}

bool IPlugBase::loadStateChunk(const uint8_t* data, std::size_t size) {
  std::size_t pos = 0;
  if (size >= kHeaderSize && std::memcmp(data, kMagic, sizeof kMagic) == 0) pos = kHeaderSize;

  // The first parameter without a whole value gets 0 (clamped to its range);
  // later ones keep their values. Nothing past `size` is read.
  bool complete = true;
  for (Parameter& p : params_) {
    if (size - pos < kValueSize) {
      p.setClamped(0.0);
      complete = false;
      break;
    }
    p.setClamped(readLittleEndianDouble(data + pos));
    pos += kValueSize;
  }
  notifyAllParamsChanged();
  return complete;
}

}  // namespace iplug
