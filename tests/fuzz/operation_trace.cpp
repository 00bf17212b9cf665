/*
 * Keeps the latest formatted lines in a fixed ring and writes them to standard error when the
 * process dies or a check fails. trace() does the formatting up front, so the reporting side only
 * has to measure and write bytes, which a signal handler may do. The fatal signal handler and the
 * sanitizer callback share a flag that lets one of them print, while fail() prints directly and
 * exits.
 */
#include "operation_trace.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FUZZ_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(undefined_behavior_sanitizer)
#define FUZZ_SANITIZED 1
#endif
#endif
#if defined(FUZZ_SANITIZED)
#include <sanitizer/common_interface_defs.h>
#endif

namespace fuzz {

namespace {

constexpr std::size_t kLines = 64;
constexpr std::size_t kLineLength = 192;

char lines[kLines][kLineLength];
std::atomic<uint64_t> nextLine{0};
char replay[256] = "";

// Avoids stdio, whose locks the interrupted code might hold. Partial writes are continued, an
// error ends the attempt, and text beyond 384 bytes is cut.
void writeText(const char* text) {
  std::size_t length = strnlen(text, kLineLength * 2);
  while (length > 0) {
    const ssize_t written = write(STDERR_FILENO, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

std::atomic<bool> tracePrinted{false};

// The trace goes out once, whichever of the sanitizer's report and the abort
// that follows it comes first.
void printTraceOnce() {
  if (!tracePrinted.exchange(true)) printTrace();
}

[[maybe_unused]] void onSanitizerDeath() {
  printTraceOnce();
}

void onFatalSignal(int signal) {
  writeText("\nhostile host: fatal signal\n");
  printTraceOnce();
  // With the default action restored, the raised signal ends the process under its own number
  // instead of entering this handler again.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void trace(const char* format, ...) {
  // Each call gets its own number, so two calls share a slot only when their numbers differ by a
  // multiple of 64.
  const uint64_t line = nextLine.fetch_add(1, std::memory_order_relaxed);
  char* out = lines[line % kLines];
  va_list args;
  va_start(args, format);
  std::vsnprintf(out, kLineLength, format, args);
  va_end(args);
}

void printTrace() {
  writeText("replay: ");
  writeText(replay);
  writeText("\nlast operations, oldest first:\n");
  const uint64_t end = nextLine.load(std::memory_order_relaxed);
  // After 100 lines this starts at 36 and prints 36 to 99, the last from slot 35.
  const uint64_t begin = end > kLines ? end - kLines : 0;
  for (uint64_t line = begin; line < end; ++line) {
    writeText("  ");
    writeText(lines[line % kLines]);
    writeText("\n");
  }
}

void setReplayLine(const char* line) {
  std::snprintf(replay, sizeof replay, "%s", line);
}

void printTraceOnDeath() {
#if defined(FUZZ_SANITIZED)
  // The sanitizers handle faults themselves and report before they abort.
  __sanitizer_set_death_callback(onSanitizerDeath);
  std::signal(SIGABRT, onFatalSignal);
#else
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signal, onFatalSignal);
#endif
}

void fail(const char* format, ...) {
  static std::mutex once;
  once.lock();  // a second failing thread waits here until the exit
  char message[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  // _Exit runs no exit handlers and need not flush stdio, so pending standard output is pushed out
  // first.
  std::fflush(stdout);
  writeText("\nhostile host: check failed: ");
  writeText(message);
  writeText("\n");
  printTrace();
  std::_Exit(1);
}

}  // namespace fuzz
