// The per-sample engine is built twice from its sources: for plain x86-64 in
// the namespace tonequiver itself, and for x86-64-v3 in tonequiver::wide,
// which the AVX2 and AVX-512 paths run (the wider encodings of the same
// operations take fewer instructions; every operation and rounding is the
// same, so both give the same bits). Its functions, and the inline functions
// of the headers it includes, are declared between these two marks, so that
// each build's calls stay within that build: a shared inline function emitted
// by the wide build could otherwise be the copy the linker keeps for every
// caller, also on machines without the wide instructions. Types stay shared,
// so the record is one; their inline member functions must be inlined, which
// the check of the wide objects' symbols (EngineObjects.OwnSymbolsOnly) holds
// them to.
#pragma once

#if defined(TONEQUIVER_WIDE_ENGINE)
#define TONEQUIVER_ENGINE_CODE_BEGIN inline namespace wide {
#define TONEQUIVER_ENGINE_CODE_END }
#else
#define TONEQUIVER_ENGINE_CODE_BEGIN
#define TONEQUIVER_ENGINE_CODE_END
#endif
