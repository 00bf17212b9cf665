// A log of what the editor shows, one line each time it changes, written
// when TONEQUIVER_EDITOR_LOG names a file: tests read it to check what was
// drawn without reading pixels. Without the variable nothing is written.
#pragma once

#include <cstdio>
#include <string>

namespace tonequiver::editor {

class DrawLog {
 public:
  // Editor thread, as the editor opens: appends to the named file.
  DrawLog();
  ~DrawLog();
  DrawLog(const DrawLog&) = delete;
  DrawLog& operator=(const DrawLog&) = delete;

  void record(const std::string& line);

 private:
  std::FILE* file_ = nullptr;
  std::string last_;
};

}  // namespace tonequiver::editor
