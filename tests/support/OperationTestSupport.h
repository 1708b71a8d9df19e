#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "support/WaitUntil.h"
#include "velmor/thread/OperationQueue.h"

namespace velmor::thread::testing {

// A flag one thread waits on until another opens it.
struct Gate {
  std::atomic<bool> open{false};
  // False when the gate was not opened in time.
  bool Wait() const {
    return velmor::testing::WaitUntil([this] { return open.load(); });
  }
};

// Drains the queue's completions on the calling (owner) thread until the condition holds;
// false when it never does.
inline bool DrainUntil(OperationQueue& queue, const std::function<bool()>& condition) {
  return velmor::testing::WaitUntil([&] {
    if (condition()) return true;
    queue.ProcessCompletions();
    return false;
  });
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
