# Cross-builds the Windows plug-in for legacy 32-bit hosts with Debian's mingw-w64:
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
#         -DTONEQUIVER_BUILD_CLI=OFF -DTONEQUIVER_BUILD_TESTS=OFF -DTONEQUIVER_BUILD_BENCH=OFF
#   cmake --build build-win32 --target Tonequiver
#
# The posix thread model gives the standard library's mutexes and threads.
# The GCC, C++ and winpthread runtimes are linked in statically, so the
# plug-in imports nothing but Windows system DLLs and a host needs no other
# file beside Tonequiver.dll.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

# SSE2 arithmetic instead of the x87 unit, whose wider registers would round
# the engine's single- and double-precision values differently from the 64-bit
# build. The stack is realigned on entry because 32-bit hosts only guarantee
# 4-byte alignment, and SSE spills want 16.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
