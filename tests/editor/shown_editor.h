// What the editor under test shows, read from its draw log
// (TONEQUIVER_EDITOR_LOG), with the waits a host's idle loop implies.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace editortest {

class ShownEditor {
 public:
  // Points the editors opened from now on at a fresh log of this process.
  ShownEditor()
      : path_(std::filesystem::temp_directory_path() /
              ("tonequiver-editor-" + std::to_string(getpid()) + ".log")) {
    std::filesystem::remove(path_);
    setenv("TONEQUIVER_EDITOR_LOG", path_.c_str(), 1);
  }
  ~ShownEditor() { std::filesystem::remove(path_); }

  std::string lastLine() const {
    std::ifstream log(path_);
    std::string line;
    std::string last;
    while (std::getline(log, line)) last = line;
    return last;
  }

  // Calls `idle` about every 20 ms, as a host does, until the last line holds
  // `wanted` or two seconds passed; gives that last line.
  template <typename Idle>
  std::string idleUntil(Idle&& idle, const std::string& wanted) const {
    std::string last;
    for (int round = 0; round < 100; ++round) {
      idle();
      last = lastLine();
      if (last.find(wanted) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return last;
  }

  // The cents the last line shows, after "cents=".
  static int cents(const std::string& line) {
    const std::size_t at = line.find("cents=");
    return at == std::string::npos ? 9999 : std::atoi(line.c_str() + at + 6);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace editortest
