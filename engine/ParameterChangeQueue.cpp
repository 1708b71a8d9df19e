#include "engine/ParameterChangeQueue.h"

#include <boost/lockfree/queue.hpp>
#include <mutex>
#include <thread>

#include "velmor/logging/RealtimeLog.h"

namespace velmor::tidewheel::engine {

class ParameterChangeQueue::Queue : public boost::lockfree::queue<Change, boost::lockfree::fixed_sized<true>> {
 public:
  using boost::lockfree::queue<Change, boost::lockfree::fixed_sized<true>>::queue;
};

std::size_t ParameterChangeQueue::Lock::CounterOfThisThread() {
  static std::atomic<std::size_t> next{0};
  constinit thread_local std::size_t counter = kCounters;
  if (counter == kCounters) counter = next.fetch_add(1, std::memory_order_relaxed) % kCounters;
  return counter;
}

// A reader counts itself in, then looks for a writer; a writer announces itself, then looks for
// readers. Both in sequentially consistent order, so at least one of them sees the other.
void ParameterChangeQueue::Lock::lock_shared() {
  std::atomic<std::int32_t>& readers = counters_[CounterOfThisThread()].readers;
  for (;;) {
    readers.fetch_add(1, std::memory_order_seq_cst);
    if (!writing_.load(std::memory_order_seq_cst)) return;
    readers.fetch_sub(1, std::memory_order_release);
    std::lock_guard wait(writers_);
  }
}

void ParameterChangeQueue::Lock::unlock_shared() {
  counters_[CounterOfThisThread()].readers.fetch_sub(1, std::memory_order_release);
}

void ParameterChangeQueue::Lock::lock() {
  writers_.lock();
  writing_.store(true, std::memory_order_seq_cst);
  // Readers inside finish their push or drain, which is short.
  for (Counter& counter : counters_) {
    while (counter.readers.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
  }
}

void ParameterChangeQueue::Lock::unlock() {
  writing_.store(false, std::memory_order_release);
  writers_.unlock();
}

ParameterChangeQueue::ParameterChangeQueue(std::uint16_t capacity, std::function<void()> drainAtCapacity)
    : queue_(std::make_unique<Queue>(capacity)), capacity_(capacity), drainAtCapacity_(std::move(drainAtCapacity)) {}

ParameterChangeQueue::~ParameterChangeQueue() = default;

void ParameterChangeQueue::Push(const Change& change) {
  {
    std::shared_lock lock(mutex_);
    if (queue_->bounded_push(change)) return;
  }
  std::unique_lock lock(mutex_);
  // Another pusher may have made room meanwhile.
  if (!queue_->bounded_push(change)) {
    GrowOrDrainLocked();
    queue_->bounded_push(change);
  }
}

void ParameterChangeQueue::GrowOrDrainLocked() {
  if (capacity_ == kMaximumCapacity) {
    VELMOR_LOG_REALTIME_WARNING(Audio) << "Attempting to push parameter change when parameter changes queue is full and at "
                                 "maximum size. We must process the queue before pushing, which may cause audio "
                                 "drop outs.";
    drainAtCapacity_();
    return;
  }
  std::uint16_t capacity = kMaximumCapacity;
  if (capacity_ > 32767) {
    VELMOR_LOG_REALTIME_WARNING(Audio) << "Doubling size of parameter changes list would exceed maximum length of boost "
                                 "lockfree queue. Capacity will be capped at maximum.";
  } else {
    capacity = static_cast<std::uint16_t>(capacity_ * 2);
  }
  VELMOR_LOG_REALTIME_WARNING(Audio) << "Parameter changed queue is full and will increase in size to " << capacity
                            << ". This requires a memory allocation and may cause audio drop outs.";
  auto larger = std::make_unique<Queue>(capacity);
  Change moved;
  while (queue_->pop(moved)) larger->bounded_push(moved);
  queue_ = std::move(larger);
  capacity_ = capacity;
}

bool ParameterChangeQueue::TryPopLocked(Change& change) { return queue_->pop(change); }

}  // namespace velmor::tidewheel::engine
