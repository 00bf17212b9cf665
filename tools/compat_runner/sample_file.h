// Raw sample files for comparing runs across platforms: 32-bit IEEE floats,
// little-endian, one channel, no header.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace compat {

bool writeSamples(const std::string& path, const std::vector<float>& samples);
std::optional<std::vector<float>> readSamples(const std::string& path);

}  // namespace compat
