#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velmor::audio {

// A view of up to 64 non-interleaved float channels: pointers, a frame count and one
// "known silent" bit per channel. It never owns its samples, so it is copied freely and
// its operations never allocate; callers keep counts and offsets within the storage.
struct ChannelSet {
  static constexpr std::uint64_t kMaxChannels = 64;
  static constexpr std::uint64_t kAllSilent = ~std::uint64_t{0};

  std::array<float*, kMaxChannels> channels{};
  std::uint64_t channelCount = 0;
  std::uint64_t frameCount = 0;
  std::uint64_t silentMask = 0;

  // True when every channel below channelCount is marked silent (a set without channels is).
  bool IsSilent() const;
  // Zeroes frames [offset, offset + count) clipped to the set; clearing the whole set marks it silent.
  void ClearFrames(std::uint64_t offset, std::uint64_t count);
  // Copies frameCount samples of every channel from source (overlap allowed) and its silent bits.
  void CopyFrom(const ChannelSet& source);

  // A view of frames [offset, offset + count) of source, clipped to its end; offset ≤ source.frameCount.
  static ChannelSet FrameRange(const ChannelSet& source, std::uint64_t offset, std::uint64_t count);
  // A view of count channels of source from firstChannel on, clipped to its channels.
  static ChannelSet ChannelRange(const ChannelSet& source, std::uint64_t firstChannel, std::uint64_t count);
};

// Owning storage behind a ChannelSet. Allocate is the only operation that allocates: call it
// when preparing, never per block.
class ChannelBuffer {
 public:
  ChannelBuffer() = default;
  ChannelBuffer(std::uint64_t channelCount, std::uint64_t frameCount) { Allocate(channelCount, frameCount); }

  // Replaces the storage by channelCount channels of frameCount zeros (channelCount ≤ 64).
  void Allocate(std::uint64_t channelCount, std::uint64_t frameCount);
  // A view of the whole storage, not marked silent.
  ChannelSet GetChannelSet();

  std::uint64_t ChannelCount() const { return channelCount_; }
  std::uint64_t FrameCount() const { return frameCount_; }

 private:
  std::vector<std::vector<float>> data_;
  std::uint64_t channelCount_ = 0;
  std::uint64_t frameCount_ = 0;
};

}  // namespace velmor::audio
