#include "velmor/audio/CrossfadingDelayLine.h"

#include <algorithm>
#include <limits>

#include "velmor/logging/RealtimeLog.h"

namespace velmor::audio {

void CrossfadingDelayLine::Configure(std::uint64_t targetDelay, std::uint64_t maxDelay, std::uint64_t blockSize,
                                     double sampleRate) {
  line_.Allocate(0, maxDelay, blockSize);
  targetDelay_ = targetDelay;
  delay_ = previousDelay_ = 0;
  const bool fading = IsCrossfading();
  fadeLength_ = static_cast<std::uint64_t>(static_cast<float>(sampleRate) * 0.003F);
  // A new length must not make a finished crossfade look unfinished.
  if (!fading) fadePosition_ = std::max(fadePosition_, fadeLength_);
  blockSize_ = blockSize;
  writtenFrames_ = 0;
}

void CrossfadingDelayLine::SetMaxDelay(std::uint64_t maxDelay, std::uint64_t blockSize) {
  blockSize_ = blockSize;
  if (maxDelay < targetDelay_ || maxDelay < delay_ || (IsCrossfading() && maxDelay < previousDelay_)) return;
  line_.SetCapacity(maxDelay, blockSize);
  writtenFrames_ = std::min(writtenFrames_, maxDelay);
}

void CrossfadingDelayLine::SetTargetDelay(std::uint64_t delay) {
  targetDelay_ = delay;
  if (!IsCrossfading() && writtenFrames_ >= delay && delay != delay_) StartFade();
}

void CrossfadingDelayLine::StartFade() {
  previousDelay_ = delay_;
  delay_ = targetDelay_;
  line_.SetDelay(targetDelay_);
  fadePosition_ = 0;
}

void CrossfadingDelayLine::StartPendingFade(std::uint64_t count) {
  const std::uint64_t cap = line_.GetMaxDelay() + blockSize_;
  writtenFrames_ = count >= cap || writtenFrames_ >= cap - count ? cap : writtenFrames_ + count;
  if (targetDelay_ != delay_ && writtenFrames_ >= blockSize_ + targetDelay_ && !IsCrossfading() &&
      writtenFrames_ >= targetDelay_) {
    StartFade();
  }
}

void CrossfadingDelayLine::Write(const float* samples, std::uint64_t count) {
  if (count > blockSize_) {
    VELMOR_LOG_REALTIME_ERROR(Audio) << "Should not write a block  with length greater than the configured audio buffer size";
  }
  StartPendingFade(count);
  if (fadePosition_ <= std::numeric_limits<std::uint64_t>::max() - count) fadePosition_ += count;
  line_.Write(samples, count);
}

// Frame i of a block of count frames read at a delay.
float CrossfadingDelayLine::FrameAt(std::uint64_t delay, std::uint64_t i, std::uint64_t count) const {
  const std::uint64_t size = line_.GetSize();
  return line_.At((size + line_.GetWriteIndex() + i + 1 - delay - count) % size);
}

void CrossfadingDelayLine::Read(float* out, std::uint64_t count) const {
  if (count > blockSize_) {
    VELMOR_LOG_REALTIME_ERROR(Audio) << "Should not read a block  with length greater than the configured audio buffer size";
  }
  const bool fadeInBlock = count > 0 && (fadePosition_ < count - 1 || fadePosition_ - (count - 1) < fadeLength_);
  if (!fadeInBlock || !line_.IsAllocated()) {
    line_.Read(out, count);
    return;
  }
  const auto length = static_cast<float>(fadeLength_);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t behind = count - 1 - i;
    const float oldFrame = FrameAt(previousDelay_, i, count);
    const float newFrame = FrameAt(delay_, i, count);
    if (fadePosition_ < behind) {
      out[i] = oldFrame;
      continue;
    }
    const std::uint64_t p = fadePosition_ - behind;
    if (p >= fadeLength_) {
      out[i] = newFrame;
    } else {
      const float f = static_cast<float>(p) / length;
      out[i] = (1.0F - f) * oldFrame + f * newFrame;
    }
  }
}

}  // namespace velmor::audio
