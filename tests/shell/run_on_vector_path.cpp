// Runs a test program with the plug-in forced onto one vector path:
//   run_on_vector_path <sse2|avx2|avx512> <program> [arguments...]
// sets TONEQUIVER_VECTOR_PATH for the program and becomes it. A path this
// machine cannot run ends with exit status 77, which CTest reports as skipped:
// a path that was never run must not count as passed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "vector_path.h"

int main(int argc, char** argv) {
  using namespace tonequiver;
  VectorPath path = VectorPath::kSse2;
  if (argc < 3 || !vectorPathNamed(argv[1], path)) {
    std::fprintf(stderr, "usage: run_on_vector_path <sse2|avx2|avx512> <program> [arguments...]\n");
    return 2;
  }
  if (!vectorPathSupported(path)) {
    std::printf("skipped: this machine cannot run the %s path\n", argv[1]);
    return 77;
  }
  if (setenv("TONEQUIVER_VECTOR_PATH", argv[1], 1) != 0) {
    std::perror("setenv");
    return 2;
  }
  execv(argv[2], argv + 2);
  std::perror(argv[2]);
  return 127;
}
