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

// The slot that now holds `temporaryPath`, or -1 when none was free.
int watchInterrupts(const std::string& temporaryPath) {
  for (int slot = 0; slot < kMaxPending; ++slot) {
    char* pending = pendingPaths[slot];
    if (pending[0] != '\0' || temporaryPath.size() >= sizeof pendingPaths[slot]) continue;
    std::memcpy(pending, temporaryPath.c_str(), temporaryPath.size() + 1);
    signal(SIGINT, removePendingAndExit);
    signal(SIGTERM, removePendingAndExit);
    signal(SIGHUP, removePendingAndExit);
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

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  const size_t slash = path_.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  if (base.empty()) throw RuntimeError(path_ + ": not a file name");
  std::string pattern = folder + "." + base + ".partial-XXXXXX";
  // The interrupts wait while the file is created and not yet watched: one
  // arriving in between would leave it behind.
  sigset_t interrupts, previous;
  sigemptyset(&interrupts);
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&interrupts, signalNumber);
  sigprocmask(SIG_BLOCK, &interrupts, &previous);
  fd_ = mkstemp(pattern.data());
  if (fd_ >= 0) {
    temporaryPath_ = pattern;
    interruptSlot_ = watchInterrupts(temporaryPath_);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (fd_ < 0) throw RuntimeError(withSystemMessage("cannot create " + path_));
  // mkstemp creates the file readable by its owner only; give it the
  // permissions a newly created file normally gets.
  fchmod(fd_, creationMode());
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
  if (std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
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
