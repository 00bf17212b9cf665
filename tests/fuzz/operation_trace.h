// The last operations the hostile host made, kept as ready-made text lines
// so that they can be printed from a fault handler or a sanitizer's report.
#pragma once

#include <cstdint>

namespace fuzz {

// Records one line (printf-style); any thread.
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes the recorded lines, oldest first, to standard error. Async-signal-safe.
void printTrace();
// The replay command printed with every report.
void setReplayLine(const char* line);
// Prints the replay line and the trace whenever the process dies of a fault,
// an abort or a sanitizer report.
void printTraceOnDeath();
// Reports a failed check with the replay line and the trace, then exits with 1.
[[noreturn]] void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace fuzz
