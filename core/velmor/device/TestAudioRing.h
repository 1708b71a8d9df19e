#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "velmor/audio/ChannelSet.h"

namespace velmor::device {

// The most recent stereo frames a test device played, readable from any thread while the
// device keeps writing: the device never waits, and a reader drops the frames that were
// overwritten while it copied them.
class TestAudioRing {
 public:
  // Holds the last `capacityFrames` frames. Allocates.
  explicit TestAudioRing(std::uint64_t capacityFrames);
  TestAudioRing(const TestAudioRing&) = delete;
  TestAudioRing& operator=(const TestAudioRing&) = delete;

  // Device thread (one writer): appends `frames` frames. Never blocks or allocates.
  void Write(const float* left, const float* right, std::uint64_t frames);
  // Any thread: the frames held, oldest first, as 2 channels. Allocates.
  audio::ChannelBuffer Read() const;

 private:
  const std::uint64_t capacity_;
  std::vector<std::atomic<float>> left_;
  std::vector<std::atomic<float>> right_;
  std::atomic<std::uint64_t> started_{0};  // frames whose writing has begun
  std::atomic<std::uint64_t> written_{0};  // frames written completely
};

}  // namespace velmor::device
