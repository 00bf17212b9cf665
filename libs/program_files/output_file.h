// An output file that appears under its final name only when it is complete:
// it is written under a temporary name in the same folder and renamed at the
// end, so an interrupted run, a full disk or a file-size limit never leaves a
// half-written file where the user expects the result. A file it replaces
// keeps its permissions (and owner, where the user may keep it); an output
// that is a symbolic link is written through to the file it names.
#pragma once

#include <cstddef>
#include <string>

namespace tonequiver::cli {

class OutputFile {
 public:
  // Creates the temporary file beside `path`; throws RuntimeError.
  explicit OutputFile(std::string path);
  ~OutputFile();  // removes the temporary file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& path() const { return path_; }
  int descriptor() const { return fd_; }

  // Writes all of `bytes` or throws RuntimeError naming the final path.
  void write(const void* bytes, size_t size);

  // Flushes to disk, closes and renames to the final name; throws RuntimeError.
  void commit();

 private:
  std::string path_;    // as the user named it, for messages
  std::string target_;  // the file replaced: path_ with symbolic links followed
  std::string temporaryPath_;
  int fd_ = -1;
  bool committed_ = false;
  int interruptSlot_ = -1;
};

// Writes a whole small file (presets, tables) through an OutputFile.
void writeWholeFile(const std::string& path, const void* bytes, size_t size);

}  // namespace tonequiver::cli
