# Cross-builds the Windows plug-in for legacy 32-bit hosts with Debian's mingw-w64:
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
#   cmake --build build-win32                       # build-win32/Tonequiver.dll
#   cmake --install build-win32 --prefix <folder>   # <folder>/vst/Tonequiver.dll
set(MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# SSE2 arithmetic instead of the x87 unit, whose wider registers would round
# the engine's single- and double-precision values differently from the 64-bit
# build. The stack is realigned on entry because 32-bit hosts only guarantee
# 4-byte alignment, and SSE spills want 16.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
