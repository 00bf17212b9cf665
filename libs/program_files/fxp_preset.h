// VST 2 program files (.fxp) holding a parameter list, the layout hosts read
// and write: all numbers big-endian,
//   'CcnK', byte size of the rest, 'FxCk', format version 1, the plug-in's
//   unique ID, the plug-in's version, the parameter count, a 28-byte
//   zero-padded program name, then one 32-bit float position per parameter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tonequiver::cli {

struct FxpProgram {
  int32_t uniqueId = 0;
  int32_t pluginVersion = 0;
  std::string name;  // at most 27 bytes are kept
  std::vector<float> positions;
};

std::vector<uint8_t> encodeFxp(const FxpProgram& program);

// Throws RuntimeError naming `source` when the bytes are not a parameter-list
// program file.
FxpProgram decodeFxp(const std::vector<uint8_t>& bytes, const std::string& source);

FxpProgram readFxpFile(const std::string& path);
void writeFxpFile(const std::string& path, const FxpProgram& program);

}  // namespace tonequiver::cli
