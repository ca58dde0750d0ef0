#include "demo/step_worker.hpp"

#include <utility>

namespace demo {

StepWorker::~StepWorker() {
  cancel();
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void StepWorker::launch(Job job) {
  if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
  signals_.wanted = false;
  signals_.cancelled = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    job_ = std::move(job);
    has_job_ = true;
  }
  busy_ = true;
  changed_.notify_all();
}

void StepWorker::wait() {
  if (!busy_) return;
  signals_.wanted = true;
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !has_job_; });
  busy_ = false;
}

void StepWorker::cancel() {
  signals_.cancelled = true;
  wait();
}

void StepWorker::loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return has_job_ || quit_; });
    if (quit_) return;
    Job job = std::move(job_);
    lock.unlock();
    job(signals_);
    job = nullptr;  // what the job holds goes before the owner hears it is done
    lock.lock();
    has_job_ = false;
    changed_.notify_all();
  }
}

}  // namespace demo
