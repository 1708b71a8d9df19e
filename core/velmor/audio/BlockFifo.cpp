#include "velmor/audio/BlockFifo.h"

#include <algorithm>
#include <cstring>

namespace velmor::audio {

BlockFifo::BlockFifo(std::uint64_t poolBlocks, std::uint64_t blockFrames, std::uint64_t channels)
    : blockFrames_(blockFrames),
      poolBlocks_(std::max<std::uint64_t>(poolBlocks, 1)),
      ringSize_(poolBlocks_ + 1),
      ring_(ringSize_, nullptr),
      pool_(poolBlocks_ * blockFrames * channels, 0.0f),
      channels_(channels) {}

std::uint64_t BlockFifo::Queued(std::uint64_t write, std::uint64_t read) const {
  return write >= read ? write - read : write + ringSize_ - read;
}

std::uint64_t BlockFifo::QueuedBlocks() const {
  return Queued(writeIndex_.load(std::memory_order_acquire), readIndex_.load(std::memory_order_acquire));
}

bool BlockFifo::Write(const ChannelSet& source, std::uint64_t blockCount, std::uint64_t frameOffset) {
  std::uint64_t write = writeIndex_.load(std::memory_order_relaxed);
  const std::uint64_t read = readIndex_.load(std::memory_order_acquire);
  if (ringSize_ - 1 - Queued(write, read) < blockCount) return false;
  const std::uint64_t copied = std::min(channels_, source.channelCount);
  for (std::uint64_t i = 0; i < blockCount; ++i) {
    float* block = pool_.data() + nextPoolBlock_ * blockFrames_ * channels_;
    for (std::uint64_t c = 0; c < copied; ++c) {
      std::memcpy(block + c * blockFrames_, source.channels[c] + frameOffset + i * blockFrames_,
                  blockFrames_ * sizeof(float));
    }
    ring_[write] = block;
    write = Next(write);
    nextPoolBlock_ = nextPoolBlock_ + 1 == poolBlocks_ ? 0 : nextPoolBlock_ + 1;
  }
  // Publishes the samples and ring entries together with the index.
  writeIndex_.store(write, std::memory_order_release);
  return true;
}

bool BlockFifo::Read(ChannelSet& destination, std::uint64_t blockCount, std::uint64_t frameOffset) {
  std::uint64_t read = readIndex_.load(std::memory_order_relaxed);
  const std::uint64_t write = writeIndex_.load(std::memory_order_acquire);
  if (Queued(write, read) < blockCount) return false;
  const std::uint64_t copied = std::min(channels_, destination.channelCount);
  for (std::uint64_t k = 0; k < blockCount; ++k) {
    const float* block = ring_[read];
    for (std::uint64_t c = 0; c < copied; ++c) {
      std::memcpy(destination.channels[c] + frameOffset + k * blockFrames_, block + c * blockFrames_,
                  blockFrames_ * sizeof(float));
    }
    read = Next(read);
  }
  // Hands the blocks back to the producer only after they were copied.
  readIndex_.store(read, std::memory_order_release);
  const std::uint64_t written = copied >= ChannelSet::kMaxChannels ? ChannelSet::kAllSilent
                                                                    : (std::uint64_t{1} << copied) - 1;
  destination.silentMask &= ~written;
  return true;
}

}  // namespace velmor::audio
