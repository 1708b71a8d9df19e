#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "velmor/thread/ThreadPool.h"

namespace velmor::thread {

// Physical processor cores of this machine (at least 1).
std::uint64_t GetPhysicalCoreCount();

// The worker pool: named workers of a chosen priority take jobs from a lock-free FIFO. A job
// may name dependents, released when all their prerequisites have finished; the worker that
// releases one runs it next itself when it can. Only the first `active` workers take jobs
// from the shared FIFO, and the owner can change that number while the pool runs.
class HighPerformanceThreadPool : public ThreadPool {
 public:
  class Job {
   public:
    explicit Job(std::string jobName = {}) : name(std::move(jobName)) {}
    virtual ~Job() = default;
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // 1 asks to be run again; anything else means done.
    virtual int run() = 0;
    // Called after every run attempt, also a skipped one; the pool does not touch the job after it.
    virtual void OnFinished() {}

    std::string name;
    // Filled by the job's owner; the pool reads the dependents only.
    std::vector<Job*> prerequisites;
    std::vector<Job*> dependents;
    // Prerequisites not yet finished; the job is ready at 0.
    std::atomic<std::int32_t> pendingPrerequisites{0};
    // A cancelled job is not run, but still gets its finish call.
    std::atomic<bool> cancelled{false};
  };

  // Hooks run on each worker thread as it starts and stops.
  class ThreadLifetimeObserver {
   public:
    virtual ~ThreadLifetimeObserver() = default;
    virtual void ThreadStarted() {}
    virtual void ThreadStopped() {}
  };

  enum Priority : std::int32_t { PriorityLowest = 0, PriorityUnchanged = 1, PriorityTimeCritical = 2 };

  struct Configuration {
    std::uint64_t minimumThreads = 1;
    std::uint64_t maximumThreads = 1;
    std::int32_t priority = PriorityUnchanged;
    // Least time the scaling owner leaves between two changes of the active count.
    std::int64_t adjustmentIntervalMicroseconds = 1000;
    // Called once per worker at start, may be empty; the worker owns the observer.
    std::function<std::unique_ptr<ThreadLifetimeObserver>()> observerFactory;
  };

  HighPerformanceThreadPool(std::string name, Configuration configuration);
  // Stops the pool if its owner has not done so.
  ~HighPerformanceThreadPool() override;

  // Only while the pool has no workers (new or stopped).
  void Start() override;
  void Start(Configuration configuration);
  // Wakes, joins and deletes all workers; queued jobs are dropped without a finish call, their
  // pending prerequisites reset to the size of their prerequisite lists.
  void Stop() override;
  // Wraps the task in a job (the task's new adapter), pushes it and wakes workers.
  void AddTask(Task& task) override;
  // The number of active workers; 0 while stopped.
  std::uint64_t GetThreadCount() const override;

  // Any thread: queues a ready job. Allocates nothing while fewer than 1,024 jobs are queued.
  void PushJob(Job& job);
  // Wakes one worker after a push into an idle pool, else every active worker.
  void WakeWorkers();
  // Runs one job for the worker of that index; false when there was none.
  bool RunNextJob(std::uint64_t workerIndex);

  // For the scaling owner.
  std::uint64_t GetMinimumThreadCount() const { return minimumThreads_; }
  std::uint64_t GetMaximumThreadCount() const { return maximumThreads_; }
  std::uint64_t GetTargetThreadCount() const { return targetThreads_; }
  void SetTargetThreadCount(std::uint64_t target) { targetThreads_ = target; }
  std::int64_t GetAdjustmentIntervalMicroseconds() const { return adjustmentInterval_; }
  std::int64_t GetNextAdjustmentTime() const { return nextAdjustmentTime_; }
  void SetNextAdjustmentTime(std::int64_t steadyNanoseconds) { nextAdjustmentTime_ = steadyNanoseconds; }
  double GetLowerLoadThreshold() const { return lowerLoadThreshold_; }
  // Makes the target the active count (waking workers when it changes) and recomputes the
  // lower load threshold.
  void ApplyTargetThreadCount();

  const std::string& GetName() const { return name_; }
  std::uint64_t GetWorkerCount() const { return workers_.size(); }

 private:
  class Thread;
  struct JobFifo;

  // Stop's work; the destructor calls it, not the virtual Stop.
  void StopWorkers();
  void ReleaseDependents(Job& job, std::uint64_t workerIndex);

  std::uint64_t minimumThreads_ = 1;
  std::uint64_t maximumThreads_ = 1;
  std::uint64_t targetThreads_ = 1;
  std::int32_t priority_ = PriorityUnchanged;
  std::int64_t adjustmentInterval_ = 1000;
  std::int64_t nextAdjustmentTime_ = 0;
  std::string name_;
  Configuration configuration_;
  std::atomic<std::uint64_t> activeThreads_{0};
  std::vector<std::unique_ptr<Thread>> workers_;
  double lowerLoadThreshold_ = 0;
  std::atomic<bool> wasIdle_{false};
  std::unique_ptr<JobFifo> fifo_;
  std::atomic<std::uint64_t> pendingJobs_{0};
  std::vector<Job*> nextJobs_;
};

}  // namespace velmor::thread
