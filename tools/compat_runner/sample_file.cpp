/*
 * Converts between float vectors and files by way of each sample's bit pattern, so values survive
 * a round trip unchanged and the byte order is the same on any host.
 */
#include "sample_file.h"

#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace compat {

bool writeSamples(const std::string& path, const std::vector<float>& samples) {
  std::vector<char> bytes;
  bytes.reserve(samples.size() * 4);
  for (const float sample : samples) {
    const auto bits = std::bit_cast<uint32_t>(sample);
    // Lowest byte first: 1.0f is 0x3f800000 and is stored as 00 00 80 3f.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xffu));
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::optional<std::vector<float>> readSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
  // A partial sample at the end rejects the whole file, whereas an empty file yields an empty
  // vector.
  if (bytes.size() % 4 != 0) return std::nullopt;
  std::vector<float> samples(bytes.size() / 4);
  for (size_t n = 0; n < samples.size(); ++n) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(bytes[4 * n + i]) << (8 * i);
    samples[n] = std::bit_cast<float>(bits);
  }
  return samples;
}

}  // namespace compat
