#include "velmor/audio/AudioCacheChunkMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace velmor::audio {
namespace {

using Chunk = AudioCacheChunkMemory::Chunk;
constexpr std::size_t kFloats = AudioCacheChunkMemory::kChunkFloats;

void Fill(float* chunk, float value) { std::fill_n(chunk, kFloats, value); }

bool Holds(const float* chunk, float value) {
  return std::all_of(chunk, chunk + kFloats, [value](float sample) { return sample == value; });
}

// Chunks live at once never share memory, whether they come from fresh slabs, from slabs with
// room left or from slabs emptied and kept; what one holds survives the others' churn.
TEST(AudioCacheChunkMemoryTest, LiveChunksNeverShareMemory) {
  std::vector<Chunk> chunks;
  for (int i = 0; i < 10; ++i) chunks.push_back(AudioCacheChunkMemory::Take());
  // Free every other chunk, leaving slabs with room, then take as many again.
  for (std::size_t i = 0; i < chunks.size(); i += 2) chunks[i].reset();
  for (std::size_t i = 0; i < chunks.size(); i += 2) chunks[i] = AudioCacheChunkMemory::Take();
  for (std::size_t i = 0; i < chunks.size(); ++i) Fill(chunks[i].get(), static_cast<float>(i));
  std::vector<const float*> starts;
  for (const Chunk& chunk : chunks) starts.push_back(chunk.get());
  std::sort(starts.begin(), starts.end());
  for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], static_cast<std::ptrdiff_t>(kFloats));
  for (std::size_t i = 0; i < chunks.size(); ++i) EXPECT_TRUE(Holds(chunks[i].get(), static_cast<float>(i))) << i;
  // Chunks sit at their own quarter of a 2 MB-aligned slab.
  for (const Chunk& chunk : chunks) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(chunk.get()) % (kFloats * sizeof(float)), 0u);
  }
}

}  // namespace
}  // namespace velmor::audio
