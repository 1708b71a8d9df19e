#include "velmor/device/TestAudioRing.h"

#include <algorithm>

namespace velmor::device {

namespace {

// Frames [from, to) of the ring, copied into `destination`.
void CopyOut(const std::vector<std::atomic<float>>& ring, std::uint64_t from, std::uint64_t to, float* destination) {
  for (std::uint64_t frame = from; frame < to; ++frame) {
    *destination++ = ring[frame % ring.size()].load(std::memory_order_acquire);
  }
}

}  // namespace

TestAudioRing::TestAudioRing(std::uint64_t capacityFrames)
    : capacity_(std::max<std::uint64_t>(capacityFrames, 1)), left_(capacity_), right_(capacity_) {}

void TestAudioRing::Write(const float* left, const float* right, std::uint64_t frames) {
  const std::uint64_t begin = written_.load(std::memory_order_relaxed);
  // Announced before the samples change; each sample is released, so that a reader who
  // acquires a new sample also sees that its slot was being rewritten.
  started_.store(begin + frames, std::memory_order_relaxed);
  for (std::uint64_t f = 0; f < frames; ++f) {
    const std::uint64_t slot = (begin + f) % capacity_;
    left_[slot].store(left[f], std::memory_order_release);
    right_[slot].store(right[f], std::memory_order_release);
  }
  written_.store(begin + frames, std::memory_order_release);
}

audio::ChannelBuffer TestAudioRing::Read() const {
  const std::uint64_t end = written_.load(std::memory_order_acquire);
  const std::uint64_t begin = end > capacity_ ? end - capacity_ : 0;
  std::vector<float> left(end - begin);
  std::vector<float> right(end - begin);
  CopyOut(left_, begin, end, left.data());
  CopyOut(right_, begin, end, right.data());
  const std::uint64_t started = started_.load(std::memory_order_relaxed);
  // Frames before started − capacity may hold newer samples than those asked for.
  const std::uint64_t valid = std::max(begin, started > capacity_ ? started - capacity_ : 0);
  audio::ChannelBuffer frames(2, end - valid);
  audio::ChannelSet set = frames.GetChannelSet();
  std::copy(left.begin() + static_cast<std::ptrdiff_t>(valid - begin), left.end(), set.channels[0]);
  std::copy(right.begin() + static_cast<std::ptrdiff_t>(valid - begin), right.end(), set.channels[1]);
  return frames;
}

}  // namespace velmor::device
