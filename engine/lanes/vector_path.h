// Which of the engine's vector paths runs. Each path is a build of the whole
// block (level_namespace.h): for plain x86-64 (SSE2, two doubles or four
// floats per register), for x86-64-v3 (AVX2, four doubles or eight floats) and for x86-64-v4
// (AVX-512, eight doubles or sixteen floats). Every lane does the very
// operations of the one-lane formulas, so all paths give the same bits; only
// the speed differs. The block driver reads the choice once per block and
// runs that path's build of the block.
//
// The path is chosen once, when the library loads: the widest one the CPU and
// its operating system support (cpuid, and xgetbv for the saving of the wide
// registers), or the one TONEQUIVER_VECTOR_PATH names ("sse2", "avx2",
// "avx512") when that one is supported. Tests and benchmarks force a path to
// compare them.
#pragma once

#include <cstdint>

namespace tonequiver {

enum class VectorPath : uint8_t { kSse2, kAvx2, kAvx512 };

inline constexpr VectorPath kVectorPaths[] = {VectorPath::kSse2, VectorPath::kAvx2,
                                              VectorPath::kAvx512};

// "sse2", "avx2" or "avx512".
const char* vectorPathName(VectorPath path);
// The path called `name`; false, and `path` unchanged, for any other text.
bool vectorPathNamed(const char* name, VectorPath& path);

// Whether this build holds the path and this machine can run it.
bool vectorPathSupported(VectorPath path);
// The widest supported path, or `requested` when that one is supported.
VectorPath chooseVectorPath(const char* requested);

// Any thread, no lock: the path the engine runs now.
VectorPath activeVectorPath();

// Tests and benchmarks, while no block runs: runs `path` from the next block
// on. False, and nothing changes, when the path is not supported.
bool forceVectorPath(VectorPath path);

}  // namespace tonequiver
