#pragma once

#include <cstdint>

namespace velmor::bench {

// Counts the mutex locks (pthread_mutex_lock and pthread_mutex_trylock, which every standard
// mutex goes through) taken on the thread that creates it, for as long as it lives: a render
// thread must take none. The benchmark program interposes those two functions for this.
class ScopedLockUseCount {
 public:
  ScopedLockUseCount();
  ~ScopedLockUseCount();
  ScopedLockUseCount(const ScopedLockUseCount&) = delete;
  ScopedLockUseCount& operator=(const ScopedLockUseCount&) = delete;

  // Read it on the counting thread, or after that thread was joined.
  std::uint64_t Count() const { return count_; }

 private:
  std::uint64_t count_ = 0;
  std::uint64_t* outer_;
};

// Adds one to the calling thread's count, if it keeps one.
void CountLock();

}  // namespace velmor::bench
