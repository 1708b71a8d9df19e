#pragma once

#include <cstddef>
#include <memory>

namespace velmor::audio {

// Memory for the audio cache's chunks (2 × 65,536 floats each), taken from 2 MB slabs of four
// chunks that ask the system for huge pages.
//
// Design: fresh memory costs a page fault per page on first touch, which costs more than
// decoding into it; a slab needs one huge-page fault where the system grants them, and chunk
// memory is not zero-filled (whoever takes a chunk writes all of it). A slab goes back to the
// system only when its four chunks are free; up to kSpareSlabs empty slabs are kept for the
// next chunks, so a file loaded again, or re-decoded after eviction, reuses memory already
// touched. Spare slabs are marked free for the system to reclaim under memory pressure, so the
// cache's memory limit still bounds what it holds on to. Any thread but the audio thread (it locks).
class AudioCacheChunkMemory {
 public:
  static constexpr std::size_t kChunkFloats = 2 * 65536;
  static constexpr std::size_t kChunksPerSlab = 4;
  static constexpr std::size_t kSpareSlabs = 64;

  struct Release {
    void operator()(float* chunk) const { Give(chunk); }
  };
  using Chunk = std::unique_ptr<float[], Release>;

  // Uninitialised memory for one chunk. Throws std::bad_alloc when the system has none.
  static Chunk Take();
  // Returns a chunk's memory; null does nothing.
  static void Give(float* chunk);
};

}  // namespace velmor::audio
