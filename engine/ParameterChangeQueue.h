#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace velmor::tidewheel::engine {

// The parameter changes DSP nodes report while they render, from any number of threads, until
// the completion of the block drains them. A lock-free queue of fixed capacity behind a
// reader/writer lock: pushers hold it shared, so they never wait for each other; a pusher that
// finds the queue full takes it exclusive and replaces the queue by one of twice the capacity
// (logged, since that allocates on a real-time thread), up to the lock-free queue's largest
// capacity of 65534, where it drains the queue in place before pushing.
class ParameterChangeQueue {
 public:
  // The reader/writer lock of the queue. Readers count themselves in one of several counters,
  // each on a cache line of its own and picked by thread, so that pushers on different threads
  // do not take a line from each other and pay little beside the lock-free queue itself. A
  // writer (rare: the queue grows or is drained at capacity) bars new readers, waits for the
  // present ones to leave and has the queue to itself.
  class Lock {
   public:
    void lock_shared();
    void unlock_shared();
    void lock();
    void unlock();

   private:
    static constexpr std::size_t kCounters = 16;
    struct alignas(64) Counter {
      std::atomic<std::int32_t> readers{0};
    };
    static std::size_t CounterOfThisThread();

    std::array<Counter, kCounters> counters_;
    std::atomic<bool> writing_{false};
    std::mutex writers_;
  };

  struct Change {
    std::uint32_t nodeId = 0;
    std::uint32_t parameterId = 0;
    double value = 0.0;
  };
  static constexpr std::uint16_t kInitialCapacity = 8192;
  static constexpr std::uint16_t kMaximumCapacity = 65534;

  // `drainAtCapacity` runs, under the exclusive lock, when a push finds the largest queue full;
  // it must pop the queue empty with PopAllLocked.
  // The warnings of growth go through the real-time log: pushers are rendering threads.
  ParameterChangeQueue(std::uint16_t capacity, std::function<void()> drainAtCapacity);
  ~ParameterChangeQueue();
  ParameterChangeQueue(const ParameterChangeQueue&) = delete;
  ParameterChangeQueue& operator=(const ParameterChangeQueue&) = delete;

  // Any thread.
  void Push(const Change& change);
  // Runs the function under the shared lock: the single consumer at a time drains there with
  // PopAllLocked, and the queue cannot be replaced meanwhile.
  template <typename Function>
  void WithSharedLock(Function function) {
    std::shared_lock lock(mutex_);
    function();
  }
  // Pops every change, oldest first; under the lock, shared or exclusive.
  template <typename Function>
  void PopAllLocked(Function function) {
    Change change;
    while (TryPopLocked(change)) function(change);
  }

  std::uint16_t Capacity() const { return capacity_; }

 private:
  class Queue;

  bool TryPopLocked(Change& change);
  void GrowOrDrainLocked();

  Lock mutex_;
  std::unique_ptr<Queue> queue_;
  std::uint16_t capacity_;
  std::function<void()> drainAtCapacity_;
};

}  // namespace velmor::tidewheel::engine
