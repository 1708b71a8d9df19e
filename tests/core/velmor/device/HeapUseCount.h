#pragma once

#include <cstdint>

namespace velmor::device::testing {

// Counts the heap allocations and frees made on the thread that creates it, for as long as it
// lives: a real-time thread must show none. The device test program replaces the global
// operator new and delete for this.
class ScopedHeapUseCount {
 public:
  ScopedHeapUseCount();
  ~ScopedHeapUseCount();
  ScopedHeapUseCount(const ScopedHeapUseCount&) = delete;
  ScopedHeapUseCount& operator=(const ScopedHeapUseCount&) = delete;

  // Read it on the counting thread, or after that thread was joined.
  std::uint64_t Count() const { return count_; }

 private:
  std::uint64_t count_ = 0;
  std::uint64_t* outer_;
};

}  // namespace velmor::device::testing
