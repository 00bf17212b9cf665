// The block's stages are built three times from their sources: for plain
// x86-64 in the namespace tonequiver itself, which the SSE2 path runs, and for
// x86-64-v3 and x86-64-v4 in tonequiver::v3 and tonequiver::v4, which the AVX2
// and AVX-512 paths run (the wider encodings and registers of those levels
// take fewer instructions for the same operations; every operation and
// rounding is the same, so all give the same bits). Their functions, and the
// inline functions of the headers they include, are declared between these
// two marks, so that each build's calls stay within that build: a shared
// inline function emitted by a wide build could otherwise be the copy the
// linker keeps for every caller, also on machines without the wide
// instructions. Types stay shared, so the record is one; their inline member
// functions must be inlined, which the check of the wide objects' symbols
// (EngineObjects.OwnSymbolsOnly) holds them to.
#pragma once

#if defined(TONEQUIVER_ENGINE_LEVEL)
#define TONEQUIVER_ENGINE_CODE_BEGIN inline namespace TONEQUIVER_ENGINE_LEVEL {
#define TONEQUIVER_ENGINE_CODE_END }
#else
#define TONEQUIVER_ENGINE_CODE_BEGIN
#define TONEQUIVER_ENGINE_CODE_END
#endif
