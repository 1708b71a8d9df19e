#include "velmor/thread/HighPerformanceThreadPool.h"

#include <algorithm>
#include <boost/lockfree/queue.hpp>
#include <thread>
#include <utility>

#include "velmor/logging/Log.h"
#include "velmor/os/Threads.h"

namespace velmor::thread {
namespace {

// Jobs the shared FIFO holds without allocating.
constexpr std::size_t kReservedJobs = 1024;

// The job a pool makes for a task: runs and finishes the task, cancels by its flag.
class HighPerformanceThreadPoolTaskAdapter final : public HighPerformanceThreadPool::Job,
                                                    public ThreadPool::TaskAdapter {
 public:
  explicit HighPerformanceThreadPoolTaskAdapter(ThreadPool::Task& task) : Job(task.GetName()), task_(task) {}

  int run() override { return task_.run(); }
  void OnFinished() override { task_.OnFinished(); }
  bool Cancel() override { return cancelled.exchange(true); }

 private:
  ThreadPool::Task& task_;
};

}  // namespace

std::uint64_t GetPhysicalCoreCount() { return os::PhysicalCoreCount(); }

struct HighPerformanceThreadPool::JobFifo {
  boost::lockfree::queue<Job*> queue{kReservedJobs};
};

class HighPerformanceThreadPool::Thread {
 public:
  Thread(HighPerformanceThreadPool& pool, std::uint64_t index, std::unique_ptr<ThreadLifetimeObserver> observer)
      : pool_(pool), priority_(pool.priority_), index_(index), observer_(std::move(observer)) {}
  virtual ~Thread() = default;

  // A thread that cannot be started raises std::system_error; the worker then counts as
  // stopped, so a later stop does not join a thread that never ran.
  void Launch() {
    running_ = true;
    try {
      handle_ = std::thread([this] { Procedure(); });
    } catch (...) {
      running_ = false;
      throw;
    }
  }

  // Returns whether the worker was running.
  bool StopAndJoin() {
    if (!running_.exchange(false)) return false;
    Wake();
    handle_.join();
    return true;
  }

  // Lock-free (a futex wait), so that a render thread that wakes another takes no lock.
  void Wake() {
    wake_.store(1, std::memory_order_release);
    wake_.notify_one();
  }

 protected:
  virtual void run() {
    while (running_) {
      const bool idle = (index_ >= pool_.activeThreads_ && pool_.nextJobs_[index_] == nullptr) ||
                        !pool_.RunNextJob(index_);
      if (idle) WaitForWork();
    }
  }

 private:
  void Procedure() {
    os::SetCurrentThreadName(pool_.name_ + " Worker");
    ApplyPriority();
    if (observer_) observer_->ThreadStarted();
    run();
    if (observer_) observer_->ThreadStopped();
  }

  void ApplyPriority() {
    if (priority_ == PriorityUnchanged) return;
    const auto priority = priority_ == PriorityTimeCritical ? os::ThreadPriority::TimeCritical : os::ThreadPriority::Lowest;
    if (!os::SetCurrentThreadPriority(priority)) VELMOR_LOG_INFO(Thread) << "SetThreadPriority() failed.";
  }

  // A wake that arrives before the wait is kept in the flag, so it is not lost; each wait
  // takes the flag back atomically.
  void WaitForWork() {
    if (!running_) return;
    while (wake_.exchange(0, std::memory_order_acq_rel) == 0) wake_.wait(0, std::memory_order_acquire);
  }

  HighPerformanceThreadPool& pool_;
  std::atomic<bool> running_{false};
  std::int32_t priority_;
  std::thread handle_;
  std::atomic<int> wake_{0};
  std::uint64_t index_;
  std::unique_ptr<ThreadLifetimeObserver> observer_;
};

HighPerformanceThreadPool::HighPerformanceThreadPool(std::string name, Configuration configuration)
    : name_(std::move(name)), configuration_(std::move(configuration)), fifo_(std::make_unique<JobFifo>()) {}

HighPerformanceThreadPool::~HighPerformanceThreadPool() { StopWorkers(); }

void HighPerformanceThreadPool::Start() { Start(configuration_); }

void HighPerformanceThreadPool::Start(Configuration configuration) {
  configuration_ = std::move(configuration);
  std::uint64_t maximum = configuration_.maximumThreads;
  if (configuration_.priority == PriorityTimeCritical) maximum = std::min(maximum, GetPhysicalCoreCount());
  // More active workers than workers would wake threads that do not exist.
  const std::uint64_t minimum = std::min(configuration_.minimumThreads, maximum);

  minimumThreads_ = minimum;
  maximumThreads_ = maximum;
  targetThreads_ = minimum;
  priority_ = configuration_.priority;
  adjustmentInterval_ = configuration_.adjustmentIntervalMicroseconds;
  nextAdjustmentTime_ = 0;
  activeThreads_ = minimum;
  nextJobs_.assign(maximum, nullptr);
  for (std::uint64_t index = 0; index < maximum; ++index) {
    auto observer = configuration_.observerFactory ? configuration_.observerFactory() : nullptr;
    workers_.push_back(std::make_unique<Thread>(*this, index, std::move(observer)));
  }
  // Launched only once the list is complete: a running worker that releases dependents reads
  // the list to wake the others, so it must not change under it.
  for (auto& worker : workers_) worker->Launch();
}

void HighPerformanceThreadPool::Stop() { StopWorkers(); }

void HighPerformanceThreadPool::StopWorkers() {
  for (auto& worker : workers_) worker->StopAndJoin();
  activeThreads_ = 0;
  workers_.clear();
  const auto drop = [](Job* job) { job->pendingPrerequisites = static_cast<std::int32_t>(job->prerequisites.size()); };
  fifo_->queue.consume_all(drop);
  for (Job* job : nextJobs_) {
    if (job != nullptr) drop(job);
  }
  pendingJobs_ = 0;
  nextJobs_.assign(nextJobs_.size(), nullptr);
}

void HighPerformanceThreadPool::AddTask(Task& task) {
  auto adapter = std::make_unique<HighPerformanceThreadPoolTaskAdapter>(task);
  Job& job = *adapter;
  task.SetAdapter(std::move(adapter));
  PushJob(job);
  WakeWorkers();
}

std::uint64_t HighPerformanceThreadPool::GetThreadCount() const { return activeThreads_; }

void HighPerformanceThreadPool::PushJob(Job& job) {
  wasIdle_ = fifo_->queue.empty() && pendingJobs_ == 0;
  ++pendingJobs_;
  fifo_->queue.push(&job);
}

void HighPerformanceThreadPool::WakeWorkers() {
  if (workers_.empty()) return;
  if (wasIdle_) {
    workers_.front()->Wake();
    return;
  }
  const std::uint64_t active = std::min<std::uint64_t>(activeThreads_, workers_.size());
  for (std::uint64_t index = 0; index < active; ++index) workers_[index]->Wake();
}

bool HighPerformanceThreadPool::RunNextJob(std::uint64_t workerIndex) {
  Job* job = std::exchange(nextJobs_[workerIndex], nullptr);
  if (job == nullptr && !fifo_->queue.pop(job)) return false;
  if (!job->cancelled) {
    if (job->run() == 1) {
      PushJob(*job);
    } else {
      ReleaseDependents(*job, workerIndex);
    }
  }
  job->OnFinished();
  --pendingJobs_;
  return true;
}

void HighPerformanceThreadPool::ReleaseDependents(Job& job, std::uint64_t workerIndex) {
  bool sharedPush = false;
  for (Job* dependent : job.dependents) {
    if (--dependent->pendingPrerequisites != 0) continue;
    ++pendingJobs_;
    if (workerIndex >= activeThreads_ || nextJobs_[workerIndex] != nullptr) {
      fifo_->queue.push(dependent);
      sharedPush = true;
    } else {
      nextJobs_[workerIndex] = dependent;
    }
  }
  if (sharedPush) WakeWorkers();
}

void HighPerformanceThreadPool::ApplyTargetThreadCount() {
  const std::uint64_t active = activeThreads_;
  if (active != 0 && active != targetThreads_) {
    activeThreads_ = targetThreads_;
    WakeWorkers();
  }
  lowerLoadThreshold_ = targetThreads_ == 0 ? 0.0 : (static_cast<double>(targetThreads_) - 1.0) * 0.8 / targetThreads_;
}

}  // namespace velmor::thread
