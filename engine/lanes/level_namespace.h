// Each vector path runs its own build of the block: the block's stages, the
// formant pipeline and the transform's passes are compiled once for plain
// x86-64 (the SSE2 path) into the namespace tonequiver itself, and once each
// for x86-64-v3 and x86-64-v4 (the AVX2 and AVX-512 paths) into the inline
// namespaces tonequiver::v3 and tonequiver::v4. Every operation and rounding
// is the same in all of them, so all give the same bits.
//
// These marks open and close that inline namespace around the functions of a
// build, and around the inline functions of the headers it includes, so that
// each build's calls stay within that build: a shared inline function emitted
// by a wide build could otherwise be the copy the linker keeps for every
// caller, also on machines without the wide instructions. Types stay shared,
// so the record is one; their inline member functions must be inlined, which
// the check of the wide objects' symbols (EngineObjects.OwnSymbolsOnly) holds
// them to.
#pragma once

#if defined(TONEQUIVER_ENGINE_LEVEL)
#define TONEQUIVER_OPEN_LEVEL_NAMESPACE inline namespace TONEQUIVER_ENGINE_LEVEL {
#define TONEQUIVER_CLOSE_LEVEL_NAMESPACE }
#else
#define TONEQUIVER_OPEN_LEVEL_NAMESPACE
#define TONEQUIVER_CLOSE_LEVEL_NAMESPACE
#endif
