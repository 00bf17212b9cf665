/*
 * Converts a parameter-list program to and from its bytes in memory, and moves those bytes to and
 * from disk. Reading fills a buffer of bounded size and hands it to the decoder, which checks
 * length, magic numbers and count before it reads the positions. Writing encodes the whole program
 * first and then passes the buffer on in a single call. Unusable input and failed opens or reads
 * end in a RuntimeError that names the file.
 */
#include "fxp_preset.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "cli_error.h"
#include "output_file.h"
#include "vst2/abi.h"

namespace tonequiver::cli {
namespace {

constexpr int32_t kChunkMagic = fourcc::code("CcnK");
constexpr int32_t kProgramMagic = fourcc::code("FxCk");
constexpr int32_t kOpaqueProgramMagic = fourcc::code("FPCh");
constexpr int32_t kBankMagic = fourcc::code("FxBk");
constexpr int32_t kOpaqueBankMagic = fourcc::code("FBCh");
constexpr size_t kNameBytes = 28;
// Seven 4-byte words and the name: 28 + 28 = 56 bytes.
constexpr size_t kHeaderBytes = 7 * 4 + kNameBytes;  // up to the first position
constexpr size_t kMaxParams = 100000;                // far beyond any real plug-in

void putWord(std::vector<uint8_t>& out, uint32_t word) {
  // Shifting gives the most significant byte first, whatever the machine's own byte order.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(word >> shift));
}

uint32_t wordAt(const std::vector<uint8_t>& bytes, size_t offset) {
  return (static_cast<uint32_t>(bytes[offset]) << 24) |
         (static_cast<uint32_t>(bytes[offset + 1]) << 16) |
         (static_cast<uint32_t>(bytes[offset + 2]) << 8) | static_cast<uint32_t>(bytes[offset + 3]);
}

int32_t intAt(const std::vector<uint8_t>& bytes, size_t offset) {
  return static_cast<int32_t>(wordAt(bytes, offset));
}

}  // namespace

std::vector<uint8_t> encodeFxp(const FxpProgram& program) {
  const size_t count = program.positions.size();
  std::vector<uint8_t> out;
  out.reserve(kHeaderBytes + 4 * count);
  putWord(out, static_cast<uint32_t>(kChunkMagic));
  // The size leaves out the magic and this word itself: 10 positions give 56 - 8 + 40 = 88.
  putWord(out, static_cast<uint32_t>(kHeaderBytes - 8 + 4 * count));
  putWord(out, static_cast<uint32_t>(kProgramMagic));
  putWord(out, 1);
  putWord(out, static_cast<uint32_t>(program.uniqueId));
  putWord(out, static_cast<uint32_t>(program.pluginVersion));
  putWord(out, static_cast<uint32_t>(count));
  char name[kNameBytes] = {};
  // Copying at most 27 bytes into the zeroed array keeps a NUL at the end.
  std::memcpy(name, program.name.data(), std::min(program.name.size(), kNameBytes - 1));
  out.insert(out.end(), name, name + kNameBytes);
  // The float's bit pattern is stored, so 1.0f becomes the bytes 3F 80 00 00.
  for (const float position : program.positions) putWord(out, std::bit_cast<uint32_t>(position));
  return out;
}

FxpProgram decodeFxp(const std::vector<uint8_t>& bytes, const std::string& source) {
  const auto refuse = [&](const std::string& why) {
    return RuntimeError(source + ": not a usable preset file: " + why);
  };
  // The fixed-offset reads below depend on this check, because wordAt does no bounds checking.
  if (bytes.size() < kHeaderBytes) throw refuse("too short");
  if (intAt(bytes, 0) != kChunkMagic) throw refuse("no 'CcnK' header");
  const int32_t kind = intAt(bytes, 8);
  if (kind == kOpaqueProgramMagic) {
    throw refuse("it holds a plug-in's private state ('FPCh'), not a parameter list");
  }
  if (kind == kBankMagic || kind == kOpaqueBankMagic) {
    throw refuse("it is a bank of programs (.fxb), not a single program");
  }
  if (kind != kProgramMagic) throw refuse("unknown program type");
  // Read as unsigned, so a count with its top bit set fails the limit below instead of turning
  // negative.
  const uint32_t count = wordAt(bytes, 24);
  if (count > kMaxParams) throw refuse("implausible parameter count " + std::to_string(count));
  if (bytes.size() < kHeaderBytes + 4 * static_cast<size_t>(count)) {
    throw refuse("truncated: " + std::to_string(count) + " parameters announced");
  }
  FxpProgram program;
  program.uniqueId = intAt(bytes, 16);
  program.pluginVersion = intAt(bytes, 20);
  const char* name = reinterpret_cast<const char*>(bytes.data() + 28);
  // The length is capped at 28, so a name that fills its field without a NUL stays within it.
  program.name.assign(name, strnlen(name, kNameBytes));
  program.positions.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const float position = std::bit_cast<float>(wordAt(bytes, kHeaderBytes + 4 * i));
    // The negated form also refuses NaN, for which both comparisons are false.
    if (!(position >= 0.0f && position <= 1.0f)) {
      throw refuse("parameter " + std::to_string(i) + " is not a position from 0 to 1");
    }
    program.positions.push_back(position);
  }
  return program;
}

FxpProgram readFxpFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RuntimeError(withSystemMessage("cannot open " + path));
  // A program file is a few hundred bytes; refuse to read anything huge.
  constexpr std::streamsize kMaxBytes = static_cast<std::streamsize>(kHeaderBytes + 4 * kMaxParams);
  std::vector<uint8_t> bytes(static_cast<size_t>(kMaxBytes) + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), kMaxBytes + 1);
  // A file shorter than the buffer sets only the end and fail bits, which is normal here; gcount
  // then gives the real length.
  if (in.bad()) throw RuntimeError(withSystemMessage("cannot read " + path));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return decodeFxp(bytes, path);
}

void writeFxpFile(const std::string& path, const FxpProgram& program) {
  const std::vector<uint8_t> bytes = encodeFxp(program);
  writeWholeFile(path, bytes.data(), bytes.size());
}

}  // namespace tonequiver::cli
