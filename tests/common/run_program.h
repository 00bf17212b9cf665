// Running a program from a test: no shell involved, its standard output and
// error captured.
#pragma once

#include <string>
#include <vector>

namespace testutil {

struct RunResult {
  int status = -1;  // exit status; -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs arguments[0] (a path, or a name looked up on PATH) with the rest as its
// arguments. `fileSizeLimit` bytes, when non-zero, limits the size of files
// it may write, the way a full disk stops a write.
RunResult runProgram(const std::vector<std::string>& arguments, long fileSizeLimit = 0);

// Starts arguments[0] as runProgram does but without waiting for it; its
// standard output and error are discarded. Returns its process id, or -1.
int startProgram(const std::vector<std::string>& arguments);

// Waits for a program startProgram started: the number of the signal that
// ended it, or 0 when it exited by itself.
int waitForEndingSignal(int processId);

// The whole content of a file; empty when it cannot be read.
std::string readFile(const std::string& path);

}  // namespace testutil
