# Cross-builds the Windows plug-in for 64-bit hosts with Debian's mingw-w64:
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#   cmake --build build-win64                       # build-win64/Tonequiver.dll
#   cmake --install build-win64 --prefix <folder>   # <folder>/vst/Tonequiver.dll
set(MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
