#include "HeapUseCount.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace velmor::device::testing {
namespace {

thread_local std::uint64_t* tCounter = nullptr;

void Note() {
  if (tCounter != nullptr) ++*tCounter;
}

void* Allocate(std::size_t size, std::size_t alignment) {
  Note();
  const std::size_t rounded = (std::max<std::size_t>(size, 1) + alignment - 1) / alignment * alignment;
  void* memory = alignment <= alignof(std::max_align_t) ? std::malloc(rounded) : std::aligned_alloc(alignment, rounded);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void Free(void* memory) {
  if (memory == nullptr) return;
  Note();
  std::free(memory);
}

}  // namespace

ScopedHeapUseCount::ScopedHeapUseCount() : outer_(tCounter) { tCounter = &count_; }

ScopedHeapUseCount::~ScopedHeapUseCount() { tCounter = outer_; }

}  // namespace velmor::device::testing

using velmor::device::testing::Allocate;
using velmor::device::testing::Free;

void* operator new(std::size_t size) { return Allocate(size, alignof(std::max_align_t)); }
void* operator new[](std::size_t size) { return Allocate(size, alignof(std::max_align_t)); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return Allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* memory) noexcept { Free(memory); }
void operator delete[](void* memory) noexcept { Free(memory); }
void operator delete(void* memory, std::size_t) noexcept { Free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { Free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { Free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { Free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { Free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { Free(memory); }
