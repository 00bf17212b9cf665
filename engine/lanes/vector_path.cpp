// The choice of the vector path (the header says what the paths are).
//
// A path may run only when the CPU has every instruction set its compiler
// level allows (x86-64-v3 also lets the compiler use BMI, F16C, MOVBE and
// LZCNT, and everything of x86-64-v2) and the operating system saves and
// restores the registers it uses: the processor reports the latter in XCR0,
// read with xgetbv once cpuid says the system has enabled it (OSXSAVE).
#include "vector_path.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define TONEQUIVER_X86 1
#endif

namespace tonequiver {
namespace {

#if defined(TONEQUIVER_X86) && defined(TONEQUIVER_WIDE_VECTOR_PATHS)

struct CpuidRegisters {
  unsigned int a = 0, b = 0, c = 0, d = 0;
};

CpuidRegisters cpuid(unsigned int leaf, unsigned int subleaf = 0) {
  CpuidRegisters r;
  if (__get_cpuid_count(leaf, subleaf, &r.a, &r.b, &r.c, &r.d) == 0) return {};
  return r;
}

bool hasBits(unsigned int value, unsigned int bits) {
  return (value & bits) == bits;
}

// The register state the operating system saves (XCR0). Written as its
// opcode bytes, which every assembler takes whatever the target level.
uint64_t enabledRegisterState() {
  unsigned int low = 0, high = 0;
  __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(low), "=d"(high) : "c"(0));
  return (static_cast<uint64_t>(high) << 32) | low;
}

struct MachineSupport {
  bool avx2 = false;
  bool avx512 = false;
};

MachineSupport detectSupport() {
  MachineSupport support;
  const unsigned int highestLeaf = cpuid(0).a;
  if (highestLeaf < 7) return support;
  const CpuidRegisters basic = cpuid(1);
  const CpuidRegisters extended = cpuid(7, 0);
  const CpuidRegisters amd = cpuid(0x80000001u);
  // x86-64-v2: SSE3, SSSE3, CMPXCHG16B, SSE4.1, SSE4.2, POPCNT, LAHF/SAHF.
  const bool v2 = hasBits(basic.c, 1u << 0 | 1u << 9 | 1u << 13 | 1u << 19 | 1u << 20 | 1u << 23) &&
                  hasBits(amd.c, 1u << 0);
  // x86-64-v3 adds FMA, MOVBE, XSAVE, OSXSAVE, AVX, F16C; BMI1, AVX2, BMI2; LZCNT.
  const bool v3Instructions =
      v2 && hasBits(basic.c, 1u << 12 | 1u << 22 | 1u << 26 | 1u << 27 | 1u << 28 | 1u << 29) &&
      hasBits(extended.b, 1u << 3 | 1u << 5 | 1u << 8) && hasBits(amd.c, 1u << 5);
  if (!v3Instructions) return support;
  const uint64_t state = enabledRegisterState();
  // The SSE and AVX halves of the vector registers.
  support.avx2 = hasBits(static_cast<unsigned int>(state), 0x6u);
  // x86-64-v4 adds AVX512F, DQ, CD, BW and VL, and needs the mask registers and
  // both upper parts of the 512-bit registers saved as well.
  support.avx512 = support.avx2 &&
                   hasBits(extended.b, 1u << 16 | 1u << 17 | 1u << 28 | 1u << 30 | 1u << 31) &&
                   hasBits(static_cast<unsigned int>(state), 0xe6u);
  return support;
}

#else

struct MachineSupport {
  bool avx2 = false;
  bool avx512 = false;
};

MachineSupport detectSupport() {
  return {};
}

#endif

// The wide paths the machine supports, as bits: detected on first use and
// kept in an atomic, because any thread may be the first, also when a host
// loads the library again on another thread; threads that meet here compute
// the same bits.
constexpr int kNotDetected = -1;
constexpr int kAvx2Bit = 1;
constexpr int kAvx512Bit = 2;
std::atomic<int> detectedSupport{kNotDetected};

int supportedWidePaths() {
  int bits = detectedSupport.load(std::memory_order_relaxed);
  if (bits == kNotDetected) {
    const MachineSupport support = detectSupport();
    bits = (support.avx2 ? kAvx2Bit : 0) | (support.avx512 ? kAvx512Bit : 0);
    detectedSupport.store(bits, std::memory_order_relaxed);
  }
  return bits;
}

// Plain x86-64 until the library's initialisation has chosen.
std::atomic<VectorPath> activePath{VectorPath::kSse2};

// Runs when the library loads, before any engine exists.
const bool chosenAtLoad = [] {
  activePath.store(chooseVectorPath(std::getenv("TONEQUIVER_VECTOR_PATH")),
                   std::memory_order_relaxed);
  return true;
}();

}  // namespace

const char* vectorPathName(VectorPath path) {
  switch (path) {
    case VectorPath::kSse2:
      return "sse2";
    case VectorPath::kAvx2:
      return "avx2";
    case VectorPath::kAvx512:
      return "avx512";
  }
  return "sse2";
}

bool vectorPathNamed(const char* name, VectorPath& path) {
  if (name == nullptr) return false;
  for (const VectorPath candidate : kVectorPaths) {
    if (std::strcmp(name, vectorPathName(candidate)) == 0) {
      path = candidate;
      return true;
    }
  }
  return false;
}

bool vectorPathSupported(VectorPath path) {
  switch (path) {
    case VectorPath::kSse2:
      return true;
    case VectorPath::kAvx2:
      return (supportedWidePaths() & kAvx2Bit) != 0;
    case VectorPath::kAvx512:
      return (supportedWidePaths() & kAvx512Bit) != 0;
  }
  return false;
}

VectorPath chooseVectorPath(const char* requested) {
  VectorPath path = VectorPath::kSse2;
  if (vectorPathNamed(requested, path) && vectorPathSupported(path)) return path;
  for (const VectorPath candidate : kVectorPaths) {
    if (vectorPathSupported(candidate)) path = candidate;
  }
  return path;
}

VectorPath activeVectorPath() {
  return activePath.load(std::memory_order_relaxed);
}

bool forceVectorPath(VectorPath path) {
  if (!vectorPathSupported(path)) return false;
  activePath.store(path, std::memory_order_relaxed);
  return true;
}

}  // namespace tonequiver
