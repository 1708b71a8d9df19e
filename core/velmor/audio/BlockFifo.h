#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "velmor/audio/ChannelSet.h"

namespace velmor::audio {

// Multichannel audio in fixed-size blocks from one producer thread to one consumer thread,
// without locks and without allocating after construction. Blocks live in a pool used in
// rotation; the ring holds the queued blocks, with one spare entry to tell full from empty.
class BlockFifo {
 public:
  // A pool of poolBlocks blocks of blockFrames frames and channels channels, all zero.
  // Allocates; call it when preparing.
  BlockFifo(std::uint64_t poolBlocks, std::uint64_t blockFrames, std::uint64_t channels);
  BlockFifo(const BlockFifo&) = delete;
  BlockFifo& operator=(const BlockFifo&) = delete;

  // Producer: copies blockCount consecutive blocks of source from frameOffset on into the ring.
  // False, writing nothing, when fewer than blockCount entries are free. Source channels
  // beyond Channels() are ignored.
  bool Write(const ChannelSet& source, std::uint64_t blockCount, std::uint64_t frameOffset);
  // Consumer: copies the blockCount oldest blocks one after another into destination from
  // frameOffset on. False, reading nothing, when fewer than blockCount blocks are queued.
  // Destination channels beyond Channels() are left alone.
  bool Read(ChannelSet& destination, std::uint64_t blockCount, std::uint64_t frameOffset);

  // Either thread: blocks queued now (a snapshot) and entries free for writing.
  std::uint64_t QueuedBlocks() const;
  std::uint64_t FreeBlocks() const { return ringSize_ - 1 - QueuedBlocks(); }

  std::uint64_t BlockFrames() const { return blockFrames_; }
  std::uint64_t PoolBlocks() const { return poolBlocks_; }
  std::uint64_t Channels() const { return channels_; }
  // Ring entries: the pool blocks plus the spare one.
  std::uint64_t RingSize() const { return ringSize_; }
  std::uint64_t ReadIndex() const { return readIndex_.load(std::memory_order_acquire); }
  std::uint64_t WriteIndex() const { return writeIndex_.load(std::memory_order_acquire); }

 private:
  std::uint64_t Queued(std::uint64_t write, std::uint64_t read) const;
  // The ring entry after `index`; a compare, as a division would cost more than a block copy.
  std::uint64_t Next(std::uint64_t index) const { return index + 1 == ringSize_ ? 0 : index + 1; }

  const std::uint64_t blockFrames_;
  const std::uint64_t poolBlocks_;
  alignas(64) std::atomic<std::uint64_t> writeIndex_{0};
  alignas(64) std::atomic<std::uint64_t> readIndex_{0};
  alignas(64) const std::uint64_t ringSize_;
  std::vector<float*> ring_;
  std::vector<float> pool_;
  std::uint64_t nextPoolBlock_ = 0;  // producer only
  const std::uint64_t channels_;
};

}  // namespace velmor::audio
