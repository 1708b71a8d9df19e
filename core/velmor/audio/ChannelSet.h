#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace velmor::audio {

// A view of up to 64 non-interleaved float channels: pointers, a frame count and one
// "known silent" bit per channel. It never owns its samples, so it is copied freely and
// its operations never allocate, lock or log: any real-time thread may use them on a set it
// owns. Callers keep counts and offsets within the storage; nothing is checked.
//
// Silence is tracked, not measured: only clearing a whole block (ClearFrames, Scale(0)) sets
// bits, mixing keeps a bit only where both sides had it, and the other operations leave the
// mask as it is. A clear bit makes no claim.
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
  // Mixes source (at least as many channels and frames) into this set and ANDs the masks;
  // a silent source changes nothing at all.
  void Add(const ChannelSet& source);
  // this = a − b sample by sample; the mask stays.
  void Subtract(const ChannelSet& a, const ChannelSet& b);
  // Reverses every channel in time; the mask stays.
  void Reverse();
  // Multiplies every sample by gain; a gain of exactly 0 clears the block and marks it silent
  // (not-a-number multiplies).
  void Scale(float gain);
  // Fades this set out and source in over positions offset + frame (negative positions are left
  // alone), reaching the source at position length − 1; equalPower takes the sine/cosine curve,
  // reverse lays the curve from the block's end backwards. Single precision; the mask stays.
  void Crossfade(const ChannelSet& source, std::int64_t offset, std::uint64_t length, bool equalPower, bool reverse);
  // {minimum, maximum} of count samples of one channel from firstFrame on; that sample must exist.
  std::pair<float, float> MinMax(std::uint64_t channel, std::uint64_t firstFrame, std::uint64_t count) const;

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
