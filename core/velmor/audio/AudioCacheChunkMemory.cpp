#include "velmor/audio/AudioCacheChunkMemory.h"

#include <sys/mman.h>

#include <bitset>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VELMOR_CHUNK_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define VELMOR_CHUNK_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define VELMOR_CHUNK_POISON(address, size) ((void)(address), (void)(size))
#define VELMOR_CHUNK_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace velmor::audio {

namespace {

constexpr std::size_t kChunkBytes = AudioCacheChunkMemory::kChunkFloats * sizeof(float);
constexpr std::size_t kSlabBytes = AudioCacheChunkMemory::kChunksPerSlab * kChunkBytes;
static_assert(kSlabBytes == 2 * 1024 * 1024, "a slab is one huge page");

// A slab-aligned mapping, so that a chunk finds its slab by masking its address.
std::uintptr_t MapSlab() {
  void* mapped = mmap(nullptr, 2 * kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t slab = (start + kSlabBytes - 1) & ~(kSlabBytes - 1);
  if (slab > start) munmap(mapped, slab - start);
  munmap(reinterpret_cast<void*>(slab + kSlabBytes), start + kSlabBytes - slab);
  // Only a hint: without huge pages the slab is four chunks of small pages.
  madvise(reinterpret_cast<void*>(slab), kSlabBytes, MADV_HUGEPAGE);
  VELMOR_CHUNK_POISON(reinterpret_cast<void*>(slab), kSlabBytes);
  return slab;
}

class Slabs {
 public:
  float* Take() {
    const std::lock_guard lock(mutex_);
    std::uintptr_t slab = 0;
    if (!withRoom_.empty()) {
      slab = withRoom_.begin()->first;
    } else if (!spare_.empty()) {
      slab = spare_.back();
      spare_.pop_back();
    } else {
      slab = MapSlab();
    }
    std::bitset<AudioCacheChunkMemory::kChunksPerSlab>& used = withRoom_[slab];
    std::size_t index = 0;
    while (used.test(index)) ++index;
    used.set(index);
    if (used.all()) withRoom_.erase(slab);
    auto* chunk = reinterpret_cast<float*>(slab + index * kChunkBytes);
    VELMOR_CHUNK_UNPOISON(chunk, kChunkBytes);
    return chunk;
  }

  void Give(float* chunk) {
    const auto address = reinterpret_cast<std::uintptr_t>(chunk);
    const std::uintptr_t slab = address & ~(kSlabBytes - 1);
    VELMOR_CHUNK_POISON(chunk, kChunkBytes);
    const std::lock_guard lock(mutex_);
    // A full slab is in no map: its entry comes back with its first free chunk.
    auto found = withRoom_.find(slab);
    if (found == withRoom_.end()) found = withRoom_.emplace(slab, Used().set()).first;
    found->second.reset((address - slab) / kChunkBytes);
    if (found->second.any()) return;
    withRoom_.erase(found);
    if (spare_.size() < AudioCacheChunkMemory::kSpareSlabs) {
      // The system may take a spare slab's pages back when memory runs short; until it does,
      // reusing them costs no page faults.
      madvise(reinterpret_cast<void*>(slab), kSlabBytes, MADV_FREE);
      spare_.push_back(slab);
    } else {
      munmap(reinterpret_cast<void*>(slab), kSlabBytes);
    }
  }

 private:
  using Used = std::bitset<AudioCacheChunkMemory::kChunksPerSlab>;

  std::mutex mutex_;
  // Slabs with a chunk in use and a chunk free, by address: the lowest is filled first.
  std::map<std::uintptr_t, Used> withRoom_;
  std::vector<std::uintptr_t> spare_;
};

// Never destroyed: chunks may be given back while static objects are torn down.
Slabs& TheSlabs() {
  static Slabs* slabs = new Slabs;
  return *slabs;
}

}  // namespace

AudioCacheChunkMemory::Chunk AudioCacheChunkMemory::Take() { return Chunk(TheSlabs().Take()); }

void AudioCacheChunkMemory::Give(float* chunk) {
  if (chunk != nullptr) TheSlabs().Give(chunk);
}

}  // namespace velmor::audio
