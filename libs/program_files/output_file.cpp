#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "cli_error.h"

namespace tonequiver::cli {
namespace {

// The temporary files of the outputs being written, removed if the user
// interrupts the run. A run writes at most a few outputs at a time.
constexpr int kMaxPending = 4;
char pendingPaths[kMaxPending][4096];

extern "C" void removePendingAndExit(int signalNumber) {
  for (auto& pending : pendingPaths) {
    if (pending[0] != '\0') unlink(pending);
  }
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

// Every signal that ends the command by default and may be caught, so that
// only SIGKILL (or a crash) can leave a temporary file behind: a closed pipe
// on standard output and a CPU-time limit among them. SIGPROF is left to
// profilers. A signal the user had ignored (nohup ignores the hangup, a shell
// the interrupt and quit of a background job) stays ignored.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,
                                  SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM};

void catchEndingSignals() {
  for (const int signalNumber : kEndingSignals) {
    struct sigaction current {};
    if (sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction removing {};
    removing.sa_handler = removePendingAndExit;
    sigemptyset(&removing.sa_mask);
    sigaction(signalNumber, &removing, nullptr);
  }
  // Past a file-size limit (ulimit -f) the write fails with EFBIG instead of
  // the signal ending the command, so the failure is reported and the
  // temporary file removed like that of a full disk.
  signal(SIGXFSZ, SIG_IGN);
}

// The slot that now holds `temporaryPath`, or -1 when none was free.
int watchInterrupts(const std::string& temporaryPath) {
  for (int slot = 0; slot < kMaxPending; ++slot) {
    char* pending = pendingPaths[slot];
    if (pending[0] != '\0' || temporaryPath.size() >= sizeof pendingPaths[slot]) continue;
    std::memcpy(pending, temporaryPath.c_str(), temporaryPath.size() + 1);
    catchEndingSignals();
    return slot;
  }
  return -1;
}

void stopWatching(int slot) {
  if (slot >= 0) pendingPaths[slot][0] = '\0';
}

mode_t creationMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// The file that writing to `path` should replace: a symbolic link is followed
// to its target (through a chain of links, each relative one from its own
// folder), so the link stays and the file it names gets the new content.
std::string followLinks(const std::string& named) {
  constexpr int kMaxLinks = 40;  // the system's own limit on a chain of links
  std::string path = named;
  for (int link = 0; link < kMaxLinks; ++link) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target(static_cast<size_t>(info.st_size) + 1, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) >= target.size()) return path;
    target.resize(static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    path = target.front() == '/' || slash == std::string::npos ? target
                                                               : path.substr(0, slash + 1) + target;
  }
  errno = ELOOP;
  throw RuntimeError(withSystemMessage("cannot create " + named));
}

// A file that replaces another keeps its permissions and, as far as the
// user may give it, its owner and group; a new file gets the permissions a
// newly created file normally gets (mkstemp makes it readable by its owner
// only). The set-user and set-group bits are never carried over.
void giveModeAndOwner(int fd, const std::string& replaced) {
  struct stat existing {};
  if (stat(replaced.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) {
    fchmod(fd, creationMode());
    return;
  }
  if (fchown(fd, existing.st_uid, existing.st_gid) != 0) {
    if (fchown(fd, static_cast<uid_t>(-1), existing.st_gid) != 0) {
      // the file stays the user's own, in the folder's group
    }
  }
  fchmod(fd, existing.st_mode & 0777);
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  target_ = followLinks(path_);
  const size_t slash = target_.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  if (base.empty()) throw RuntimeError(path_ + ": not a file name");
  std::string pattern = folder + "." + base + ".partial-XXXXXX";
  // The interrupts wait while the file is created and not yet watched: one
  // arriving in between would leave it behind.
  sigset_t interrupts, previous;
  sigemptyset(&interrupts);
  for (const int signalNumber : kEndingSignals) sigaddset(&interrupts, signalNumber);
  sigprocmask(SIG_BLOCK, &interrupts, &previous);
  fd_ = mkstemp(pattern.data());
  if (fd_ >= 0) {
    temporaryPath_ = pattern;
    interruptSlot_ = watchInterrupts(temporaryPath_);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (fd_ < 0) throw RuntimeError(withSystemMessage("cannot create " + path_));
  giveModeAndOwner(fd_, target_);
}

OutputFile::~OutputFile() {
  if (committed_) return;
  if (fd_ >= 0) close(fd_);
  unlink(temporaryPath_.c_str());
  stopWatching(interruptSlot_);
}

void OutputFile::write(const void* bytes, size_t size) {
  const char* next = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t written = ::write(fd_, next, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw RuntimeError(withSystemMessage("cannot write " + path_));
    next += written;
    size -= static_cast<size_t>(written);
  }
}

void OutputFile::commit() {
  if (fd_ >= 0) {
    if (fsync(fd_) != 0 && errno != EINVAL) {
      throw RuntimeError(withSystemMessage("cannot write " + path_));
    }
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) throw RuntimeError(withSystemMessage("cannot write " + path_));
  }
  if (std::rename(temporaryPath_.c_str(), target_.c_str()) != 0) {
    throw RuntimeError(withSystemMessage("cannot create " + path_));
  }
  committed_ = true;
  stopWatching(interruptSlot_);
}

void writeWholeFile(const std::string& path, const void* bytes, size_t size) {
  OutputFile file(path);
  file.write(bytes, size);
  file.commit();
}

}  // namespace tonequiver::cli
