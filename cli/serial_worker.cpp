#include "serial_worker.h"

#include <csignal>
#include <utility>

namespace tonequiver::cli {
namespace {

// The signals that end the command are taken by the main thread, whose
// handler removes unfinished outputs; the worker leaves them to it.
void leaveSignalsToMainThread() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

}  // namespace

SerialWorker::SerialWorker(size_t batch, size_t maxPending)
    : batch_(batch), maxPending_(maxPending), thread_([this] { run(); }) {}

SerialWorker::~SerialWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  workWaits_.notify_one();
  thread_.join();
}

void SerialWorker::post(std::function<void()> task) {
  std::unique_lock lock(mutex_);
  callerWaits_.wait(lock, [this] { return tasks_.size() < maxPending_; });
  tasks_.push_back(std::move(task));
  const bool wake = tasks_.size() == batch_ || firstTask_;
  lock.unlock();
  if (wake) workWaits_.notify_one();
}

void SerialWorker::finish() {
  std::unique_lock lock(mutex_);
  flushing_ = true;
  workWaits_.notify_one();
  callerWaits_.wait(lock, [this] { return tasks_.empty() && !busy_; });
  flushing_ = false;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void SerialWorker::run() {
  leaveSignalsToMainThread();
  std::unique_lock lock(mutex_);
  while (true) {
    workWaits_.wait(lock, [this] { return due(); });
    if (tasks_.empty()) return;  // stopping, with nothing left
    // Once woken the thread works through everything that waits.
    while (!tasks_.empty()) {
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      firstTask_ = false;
      busy_ = true;
      const bool skip = failure_ != nullptr;
      lock.unlock();
      callerWaits_.notify_all();
      std::exception_ptr failed;
      if (!skip) {
        try {
          task();
        } catch (...) {
          failed = std::current_exception();
        }
      }
      task = nullptr;
      lock.lock();
      busy_ = false;
      if (failed && !failure_) failure_ = failed;
    }
    callerWaits_.notify_all();
  }
}

}  // namespace tonequiver::cli
