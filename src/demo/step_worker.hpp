// A thread of its own for a running demonstration's steps: the frame hands
// it one batch of work at a time, draws meanwhile, and waits for it before
// it touches what the batch changes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace demo {

class StepWorker {
 public:
  // What a batch of work hears from its owner while it runs.
  struct Signals {
    std::atomic<bool> wanted{false};     // the owner waits for the result (a batch may stop)
    std::atomic<bool> cancelled{false};  // the owner no longer wants it (it should stop)
  };
  using Job = std::function<void(const Signals&)>;

  StepWorker() = default;
  // Cancels a batch in progress, waits for it and ends the thread.
  ~StepWorker();
  StepWorker(const StepWorker&) = delete;
  StepWorker& operator=(const StepWorker&) = delete;

  // Runs `job` on the thread (started at the first call; std::system_error
  // when it cannot be). A batch launched before must have been waited for.
  void launch(Job job);
  // A batch launched and not yet waited for.
  bool busy() const { return busy_; }
  // Says the result is wanted, then waits until the batch launched is done
  // (at once when there is none).
  void wait();
  // Asks the batch to stop, then waits for it.
  void cancel();

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable changed_;
  Job job_;
  bool has_job_ = false;  // under mutex_: a job waits for the thread or runs on it
  bool quit_ = false;     // under mutex_
  Signals signals_;
  bool busy_ = false;  // the owner's thread only
  std::thread thread_;
};

}  // namespace demo
