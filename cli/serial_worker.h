// Work the command runs beside its processing: one thread that carries out
// the tasks handed to it, one after another, in the order given, so that a
// tracker fed this way measures exactly what it would measure fed in line.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace tonequiver::cli {

class SerialWorker {
 public:
  // Setup only: starts the thread. The thread starts on the first task at
  // once (a setup, which may take a while), then wakes when `batch` tasks wait
  // (a few times a second of audio when a task is a block, rather than at
  // every block); at most `maxPending` wait, so that memory does not grow
  // with the length of a file, and a slow setup does not hold the caller up.
  explicit SerialWorker(size_t batch = 16, size_t maxPending = 1024);
  // Finishes the tasks given, dropping any failure (call finish() to see it).
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  // Waits while the queue is full. After a task has failed the rest are
  // skipped.
  void post(std::function<void()> task);

  // Waits until every task given has run and rethrows the first failure.
  void finish();

 private:
  void run();
  bool due() const {
    return tasks_.size() >= batch_ || (firstTask_ && !tasks_.empty()) || flushing_ || stopping_;
  }

  std::mutex mutex_;
  std::condition_variable workWaits_;    // the thread, for tasks
  std::condition_variable callerWaits_;  // post and finish, for room or the end
  std::deque<std::function<void()>> tasks_;
  size_t batch_;
  size_t maxPending_;
  bool busy_ = false;
  bool firstTask_ = true;  // none has been taken yet
  bool flushing_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread thread_;  // last: starts once the rest is set up
};

}  // namespace tonequiver::cli
