/*
 * Processes many files by forking one child per file, with a limit on how many run at once. The
 * settings are checked and the output folder is created first, so a mistake in either stops the
 * batch before any child starts. The parent then alternates between starting children and waiting
 * for one to end, and maps each process id back to its file. Failed files are collected and named
 * in one closing line, and they make the result 1 instead of 0.
 */
#include "batch_run.h"

#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "automation.h"
#include "cli_error.h"
#include "command_defaults.h"
#include "commands.h"
#include "plugin_session.h"

namespace tonequiver::cli {
namespace {

// The cores this process may run on, as `nproc` counts them.
int availableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // An affinity mask narrower than the machine lowers the count. The fallback counts the
  // processors online, and max() turns its -1 on failure into 1.
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

// In the child: one file, its failure one line naming it.
[[noreturn]] void processOne(const Options& batch, const std::string& input, pid_t parent) {
  // Ended with the batch (and so leaving no temporary file) even when only
  // the batch's own process is stopped.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // The death signal covers only a parent that ends after prctl(). If it ended between fork() and
  // that call, the child already has another parent and must leave by itself.
  if (getppid() != parent) _exit(1);
  Options single = batch;
  // The child's options describe a single run, and the preset is not saved again by every child.
  single.outputFolder.clear();
  single.savePreset.clear();
  single.files = {input, batchOutputPath(batch.outputFolder, input)};
  single.inBatch = true;
  int status = 1;
  try {
    status = runProcess(single);
  } catch (const std::exception& error) {
    const std::string message = error.what();
    // The file name is put in front only when the message lacks it, so that it does not appear
    // twice.
    const bool named = message.find(input) != std::string::npos;
    std::fprintf(stderr, "tonequiver: %s%s%s\n", named ? "" : input.c_str(), named ? "" : ": ",
                 message.c_str());
  }
  // _exit() skips the exit handlers inherited from the parent, and it does not flush stdio either,
  // hence the explicit flush.
  std::fflush(nullptr);
  _exit(status);
}

std::string endingText(int waitStatus) {
  if (WIFSIGNALED(waitStatus)) {
    return std::string("ended by signal ") + std::to_string(WTERMSIG(waitStatus)) + " (" +
           strsignal(WTERMSIG(waitStatus)) + ")";
  }
  return "exit status " + std::to_string(WEXITSTATUS(waitStatus));
}

// Checks the settings once, before any file: an unknown parameter, a foreign
// preset or a broken automation file is one error rather than one failure a
// file. Saves
// --save-preset and prints the opening line.
void checkSettings(const Options& options) {
  // No input has been opened yet, so the session is made at a fixed 44100 Hz.
  const PluginSession session = openSession(options, 44100.0, options.blockSize);
  const std::vector<AutomationEvent> changes =
      options.automation.empty() ? std::vector<AutomationEvent>{}
                                 : readAutomation(options.automation, *session.parameters);
  if (options.quiet) return;
  if (const std::string line = strengthLine(options, *session.parameters, changes); !line.empty()) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace

// Keeps only the file name: "takes/a.wav" with the folder "out" gives "out/a.wav".
std::string batchOutputPath(const std::string& folder, const std::string& input) {
  return (std::filesystem::path(folder) / std::filesystem::path(input).filename()).string();
}

int runBatch(const Options& options) {
  checkSettings(options);
  std::error_code error;
  std::filesystem::create_directories(options.outputFolder, error);
  if (error) throw RuntimeError("cannot create " + options.outputFolder + ": " + error.message());
  // Text still buffered at fork() would be copied into every child and printed again by its own
  // flush.
  std::fflush(nullptr);

  const size_t total = options.files.size();
  // Three files on eight cores give three jobs; a positive options.jobs replaces the core count.
  const size_t jobs =
      std::min(total, static_cast<size_t>(options.jobs > 0 ? options.jobs : availableCores()));
  const pid_t parent = getpid();
  std::map<pid_t, size_t> running;  // child -> file index
  std::vector<std::string> failures;
  size_t next = 0;
  while (next < total || !running.empty()) {
    while (next < total && running.size() < jobs) {
      const pid_t child = fork();
      if (child < 0) {
        // A failed fork() costs only this file; the loop goes on with the next.
        failures.push_back(options.files[next] + " (cannot start: " + std::strerror(errno) + ")");
        ++next;
        continue;
      }
      if (child == 0) processOne(options, options.files[next], parent);
      running[child] = next++;
    }
    // When no child could be started there is nothing to wait for.
    if (running.empty()) break;
    int waitStatus = 0;
    const pid_t ended = waitpid(-1, &waitStatus, 0);
    if (ended < 0) {
      if (errno == EINTR) continue;
      break;
    }
    const auto found = running.find(ended);
    if (found == running.end()) continue;
    // Refers to the entry in options.files, not to the map, so it stays valid after the erase.
    const std::string& input = options.files[found->second];
    running.erase(found);
    if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0) continue;
    // A child killed by a signal could not print its own error line, so the parent does it.
    if (WIFSIGNALED(waitStatus)) {
      std::fprintf(stderr, "tonequiver: %s: %s\n", input.c_str(), endingText(waitStatus).c_str());
    }
    failures.push_back(input);
  }

  if (failures.empty()) {
    if (!options.quiet) {
      std::fprintf(stderr, "%zu %s written to %s\n", total, total == 1 ? "file" : "files",
                   options.outputFolder.c_str());
    }
    return 0;
  }
  std::string names;
  for (const std::string& failure : failures) names += (names.empty() ? "" : ", ") + failure;
  std::fprintf(stderr, "tonequiver: %zu of %zu %s failed: %s\n", failures.size(), total,
               total == 1 ? "file" : "files", names.c_str());
  return 1;
}

}  // namespace tonequiver::cli
