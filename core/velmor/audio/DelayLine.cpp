#include "velmor/audio/DelayLine.h"

#include <algorithm>
#include <cmath>

#include "velmor/logging/RealtimeLog.h"

namespace velmor::audio {
namespace {

constexpr const char* kDelayTooLong = "Delay line maximum duration is too small";

}  // namespace

void DelayLine::Allocate(std::uint64_t delay, std::uint64_t maxDelay, std::uint64_t blockSize) {
  if (delay > maxDelay) {
    VELMOR_LOG_REALTIME_ERROR(Audio) << kDelayTooLong;
    return;
  }
  if (blockSize == 0) {
    VELMOR_LOG_REALTIME_ERROR(Audio) << "Delay line audio buffer size is too small";
    return;
  }
  maxDelay_ = maxDelay;
  blockSize_ = blockSize;
  buffer_.assign(maxDelay + blockSize, 0.0F);
  writeIndex_ = 0;
  SetDelay(delay);
}

void DelayLine::SetDelay(std::uint64_t delay) {
  if (buffer_.empty()) return;
  if (delay > maxDelay_) {
    VELMOR_LOG_REALTIME_ERROR(Audio) << kDelayTooLong;
    return;
  }
  readIndex_ = writeIndex_ >= delay ? writeIndex_ - delay : writeIndex_ + buffer_.size() - delay;
  delay_ = delay;
}

void DelayLine::Write(const float* frames, std::uint64_t count) {
  if (count > blockSize_) VELMOR_LOG_REALTIME_ERROR(Audio) << "Cannot write more than the configured audio buffer size";
  const std::uint64_t size = buffer_.size();
  if (size == 0) return;
  if (count > size) {
    frames += count - size;
    count = size;
  }
  const std::uint64_t start = (writeIndex_ + 1) % size;
  const std::uint64_t first = std::min(count, size - start);
  std::copy_n(frames, first, buffer_.begin() + static_cast<std::ptrdiff_t>(start));
  std::copy_n(frames + first, count - first, buffer_.begin());
  readIndex_ = (readIndex_ + count) % size;
  writeIndex_ = (writeIndex_ + count) % size;
}

void DelayLine::Read(float* destination, std::uint64_t count) const {
  if (count > blockSize_) VELMOR_LOG_REALTIME_ERROR(Audio) << "Cannot read more than the configured audio buffer size";
  const std::uint64_t size = buffer_.size();
  const std::uint64_t readable = std::min(count, size);
  std::fill(destination + readable, destination + count, 0.0F);
  if (readable == 0) return;
  const std::uint64_t start = (readIndex_ + size - readable + 1) % size;
  const std::uint64_t first = std::min(readable, size - start);
  std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(start), first, destination);
  std::copy_n(buffer_.begin(), readable - first, destination + first);
}

float DelayLine::ReadFractional(double offset) const {
  const std::uint64_t size = buffer_.size();
  if (size == 0) return 0.0F;
  const double whole = std::floor(offset);
  const std::uint64_t index = readIndex_ + static_cast<std::uint64_t>(whole);
  const auto fraction = static_cast<float>(offset - whole);
  return (1.0F - fraction) * buffer_[index % size] + fraction * buffer_[(index + 1) % size];
}

void DelayLine::SetCapacity(std::uint64_t maxDelay, std::uint64_t blockSize) {
  const std::uint64_t size = maxDelay + blockSize;
  if (size == 0) return;
  Resize(size);
  maxDelay_ = maxDelay;
  blockSize_ = blockSize;
  writeIndex_ %= size;
  SetDelay(delay_ % size);
}

void DelayLine::Resize(std::uint64_t newSize) {
  const std::uint64_t oldSize = buffer_.size();
  const std::uint64_t w = writeIndex_;
  if (oldSize == 0) {
    buffer_.assign(newSize, 0.0F);
    return;
  }
  if (newSize < oldSize) {
    // The newest newSize frames keep their age; ascending order reads each source before any
    // later step can overwrite it.
    for (std::uint64_t i = 0; i < newSize; ++i) {
      buffer_[(w + 1 + i) % newSize] = buffer_[(w + oldSize - newSize + 1 + i) % oldSize];
    }
    buffer_.resize(newSize);
    buffer_.shrink_to_fit();
    return;
  }
  buffer_.resize(newSize, 0.0F);
  for (std::uint64_t i = 0; i < oldSize; ++i) buffer_[(w + newSize - i) % newSize] = buffer_[(w + oldSize - i) % oldSize];
  for (std::uint64_t j = oldSize; j < newSize; ++j) buffer_[(w + newSize - j) % newSize] = 0.0F;
}

void DelayLine::Push(float frame) {
  const std::uint64_t size = buffer_.size();
  if (size == 0) return;
  readIndex_ = (readIndex_ + 1) % size;
  writeIndex_ = (writeIndex_ + 1) % size;
  buffer_[writeIndex_] = frame;
}

}  // namespace velmor::audio
