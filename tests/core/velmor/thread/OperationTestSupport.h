#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "velmor/thread/OperationQueue.h"

namespace velmor::thread::testing {

// A flag one thread waits on until another opens it.
struct Gate {
  std::atomic<bool> open{false};
  void Wait() const {
    while (!open) std::this_thread::yield();
  }
};

// Drains the queue's completions on the calling (owner) thread until the condition holds.
inline void DrainUntil(OperationQueue& queue, const std::function<bool()>& condition) {
  while (!condition()) {
    queue.GetCompletionQueue().Process();
    std::this_thread::yield();
  }
}

// Work that opens the gate and then runs until its operation is cancelled or aborted.
inline Operation::Function UntilCancelled(Gate& running) {
  return [&running](Operation& operation) {
    running.open = true;
    while (!operation.IsCancelled()) std::this_thread::yield();
  };
}

inline OperationQueue::Configuration FixedWorkers(std::uint64_t count) {
  OperationQueue::Configuration configuration;
  configuration.threadCount = count;
  return configuration;
}

}  // namespace velmor::thread::testing
