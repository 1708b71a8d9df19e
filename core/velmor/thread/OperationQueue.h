#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "velmor/thread/HighPerformanceThreadPool.h"
#include "velmor/thread/Lifetime.h"
#include "velmor/thread/Operation.h"

namespace velmor::thread {

// Runs operations on its own worker pool and brings each completion back to its owner thread
// (the thread that builds it) through a command queue that the owner drains. Adds, look-ups,
// progress queries and the drain belong to the owner thread; Abort and IsRunning may be
// called from any thread. A completion may destroy the queue: the drain that runs it then
// ends without touching the queue again.
class OperationQueue {
 public:
  enum ThreadCountMode : std::int32_t { FixedThreadCount = 0, OnePerHardwareThread = 1, OnePerPhysicalCore = 2 };

  struct Configuration {
    std::int32_t threadCountMode = FixedThreadCount;
    std::uint64_t threadCount = 1;
    // 1: workers run at the lowest priority; anything else: normal priority.
    std::int32_t priority = 0;
  };

  OperationQueue(Configuration configuration, std::string name);
  // Stops the queue; pending completions are destroyed unrun.
  ~OperationQueue();
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  // The new operation's handle, or 0 when the queue is stopped. Both functions are required.
  std::uint64_t AddNamedOperation(std::string name, Operation::Function work, Operation::Function completion,
                                  Operation::ProgressConfiguration configuration);
  std::uint64_t AddOperation(Operation::Function work, Operation::Function completion);

  Operation* FindOperation(std::uint64_t handle) const;
  // Logs an error and gives (0, 0) for an unknown handle.
  OperationProgress GetOperationProgress(std::uint64_t handle) const;
  // Aborts without waiting. From another thread the abort is handed to the owner thread and
  // happens at its next drain.
  void Abort(std::uint64_t handle);
  // Aborts and, when the operation was running, drains completions in 10 ms steps until it is
  // gone; returns early when one of them destroys the queue. Inside a completion of this queue,
  // where no drain may run, it waits in 10 ms steps until the work has returned, and the
  // operation goes at the next drain. From another thread it only hands the abort over, as
  // Abort does.
  void AbortAndWait(std::uint64_t handle);
  // Aborts everything, stops the pool and deletes all operations; final.
  void Stop();

  bool IsRunning() const { return running_; }
  // The owner calls this regularly; every completion function runs inside it, in the order the
  // operations finished. Refused (logged) from inside a completion of this queue.
  void ProcessCompletions();
  const std::string& GetName() const { return name_; }
  std::uint64_t GetThreadCount() const { return threadCount_; }

 private:
  friend class Operation;
  struct Completions;

  // Worker side: posts the operation's completion to the owner thread.
  void PostCompletion(std::uint64_t handle);
  void PostToOwner(void (Completions::*method)(std::uint64_t), std::uint64_t handle);
  void OnOperationCompleted(std::uint64_t handle);
  void AbortOnOwnerThread(std::uint64_t handle);
  void DrainUntilGone(std::uint64_t handle);
  bool IsOwnerThread() const { return std::this_thread::get_id() == ownerThread_; }

  std::string name_;
  std::uint64_t threadCount_;
  std::thread::id ownerThread_;
  std::atomic<bool> running_{true};
  std::unordered_map<std::uint64_t, std::unique_ptr<Operation>> operations_;
  std::uint64_t nextHandle_ = 1;
  std::mutex completionMutex_;
  std::shared_ptr<Lifetime<OperationQueue>> lifetime_ = std::make_shared<Lifetime<OperationQueue>>(this);
  // Shared with the drain under way, which it must outlive.
  std::shared_ptr<Completions> completions_;
  // Declared last so its workers are gone before the rest is destroyed.
  HighPerformanceThreadPool pool_;
};

}  // namespace velmor::thread
