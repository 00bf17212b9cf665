/*
 * Forks and executes programs with their output sent to file descriptors. runProgram uses
 * temporary files, waits for the child, then reads the files back and deletes them; startProgram
 * uses /dev/null and returns at once, leaving waitForEndingSignal to collect the child. With files
 * instead of pipes, a child that prints a lot cannot block on a full pipe.
 */
#include "run_program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace testutil {

std::string readFile(const std::string& path) {
  std::string bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    std::fclose(file);
  }
  return bytes;
}

namespace {

// Starts arguments[0] with its standard output and error on the given files.
pid_t spawn(const std::vector<std::string>& arguments, int outFd, int errFd, long fileSizeLimit) {
  // execvp takes pointers to mutable characters and a closing null, so the strings are copied and
  // must stay unchanged once their addresses are in argv.
  std::vector<std::string> argvStrings = arguments;
  std::vector<char*> argv;
  for (std::string& argument : argvStrings) argv.push_back(argument.data());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    // Both the limit and the ignored signal survive exec, so they apply to the started program and
    // not to the test.
    if (fileSizeLimit > 0) {
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, SIG_IGN);  // a failed write then reports EFBIG
    }
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. _exit keeps the child from flushing stdio buffers and
    // running exit handlers inherited from the test.
    _exit(127);
  }
  return child;
}

}  // namespace

RunResult runProgram(const std::vector<std::string>& arguments, long fileSizeLimit) {
  char outPattern[] = "/tmp/test_run_out_XXXXXX";
  char errPattern[] = "/tmp/test_run_err_XXXXXX";
  const int outFd = mkstemp(outPattern);
  const int errFd = mkstemp(errPattern);
  const pid_t child = spawn(arguments, outFd, errFd, fileSizeLimit);
  int status = 0;
  waitpid(child, &status, 0);
  close(outFd);
  close(errFd);
  RunResult result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = readFile(outPattern);
  result.err = readFile(errPattern);
  unlink(outPattern);
  unlink(errPattern);
  return result;
}

int startProgram(const std::vector<std::string>& arguments) {
  const int nothing = open("/dev/null", O_WRONLY);
  const pid_t child = spawn(arguments, nothing, nothing, 0);
  close(nothing);
  return child;
}

int waitForEndingSignal(int processId) {
  int status = 0;
  // Waiting fails for an id that is not an uncollected child, for example on a second call.
  if (waitpid(processId, &status, 0) != processId) return -1;
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace testutil
