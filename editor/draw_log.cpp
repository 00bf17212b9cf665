/*
 * Appends lines to the file the environment names, and does nothing when there is none.
 */
#include "draw_log.h"

#include <cstdlib>

namespace tonequiver::editor {

DrawLog::DrawLog() {
  const char* path = std::getenv("TONEQUIVER_EDITOR_LOG");
  if (path != nullptr && *path != '\0') file_ = std::fopen(path, "a");
}

DrawLog::~DrawLog() {
  if (file_ != nullptr) std::fclose(file_);
}

void DrawLog::record(const std::string& line) {
  if (file_ == nullptr || line == last_) return;
  last_ = line;
  std::fputs(line.c_str(), file_);
  std::fputc('\n', file_);
  // Flushed per line, so a reader sees it while the editor still runs.
  std::fflush(file_);
}

}  // namespace tonequiver::editor
