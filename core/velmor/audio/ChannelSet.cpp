#include "velmor/audio/ChannelSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "velmor/audio/SampleLoops.h"

// Not-a-number gains and weights have defined results here; fast-math would remove them.
#if defined(__FAST_MATH__)
#error "The audio library must not be compiled with -ffast-math"
#endif

namespace velmor::audio {

namespace {

// Computed once, in single precision, like the crossfade itself.
const float kHalfPi = 2.0f * std::atan(1.0f);

std::uint64_t ChannelBits(std::uint64_t channelCount) {
  return channelCount >= ChannelSet::kMaxChannels ? ChannelSet::kAllSilent
                                                  : (std::uint64_t{1} << channelCount) - 1;
}

}  // namespace

bool ChannelSet::IsSilent() const {
  const std::uint64_t bits = ChannelBits(channelCount);
  return (silentMask & bits) == bits;
}

void ChannelSet::ClearFrames(std::uint64_t offset, std::uint64_t count) {
  const std::uint64_t start = std::min(offset, frameCount);
  const std::uint64_t n = std::min(frameCount - start, count);
  if (n > 0) {
    for (std::uint64_t i = 0; i < channelCount; ++i) std::fill_n(channels[i] + start, n, 0.0f);
  }
  if (start == 0 && n == frameCount) silentMask = kAllSilent;
}

void ChannelSet::CopyFrom(const ChannelSet& source) {
  if (frameCount > 0) {
    for (std::uint64_t i = 0; i < channelCount; ++i) {
      std::memmove(channels[i], source.channels[i], frameCount * sizeof(float));
    }
  }
  silentMask = source.silentMask;
}

void ChannelSet::Add(const ChannelSet& source) {
  if (source.IsSilent()) return;
  for (std::uint64_t i = 0; i < channelCount; ++i) samples::Add(channels[i], source.channels[i], frameCount);
  silentMask &= source.silentMask;
}

void ChannelSet::Subtract(const ChannelSet& a, const ChannelSet& b) {
  for (std::uint64_t i = 0; i < channelCount; ++i) {
    samples::Subtract(channels[i], a.channels[i], b.channels[i], frameCount);
  }
}

void ChannelSet::Reverse() {
  for (std::uint64_t i = 0; i < channelCount; ++i) std::reverse(channels[i], channels[i] + frameCount);
}

void ChannelSet::Scale(float gain) {
  if (gain == 0.0f) {
    ClearFrames(0, frameCount);
    return;
  }
  for (std::uint64_t i = 0; i < channelCount; ++i) samples::Multiply(channels[i], frameCount, gain);
}

void ChannelSet::Crossfade(const ChannelSet& source, std::int64_t offset, std::uint64_t length, bool equalPower,
                           bool reverse) {
  const float span = static_cast<float>(length > 1 ? length - 1 : length);
  const float step = 1.0f / span;
  for (std::uint64_t j = 0; j < frameCount; ++j) {
    const std::int64_t position = offset + static_cast<std::int64_t>(j);
    if (position < 0) continue;
    const float f = 1.0f - static_cast<float>(position) * step;
    float g = f < 1.0f ? f : 1.0f;  // not-a-number keeps the destination
    g = g > 0.0f ? g : 0.0f;
    float h = 1.0f - g;
    if (equalPower) {
      const float angle = kHalfPi * g;
      h = std::cos(angle);
      g = std::sin(angle);
    }
    const std::uint64_t k = reverse ? frameCount - j - 1 : j;
    for (std::uint64_t i = 0; i < channelCount; ++i) channels[i][k] = h * source.channels[i][k] + g * channels[i][k];
  }
}

std::pair<float, float> ChannelSet::MinMax(std::uint64_t channel, std::uint64_t firstFrame, std::uint64_t count) const {
  const float* samples = channels[channel] + firstFrame;
  float minimum = samples[0];
  float maximum = samples[0];
  for (std::uint64_t i = 1; i < count; ++i) {
    const float s = samples[i];
    if (minimum > s) minimum = s;
    else if (s > maximum) maximum = s;
  }
  return {minimum, maximum};
}

ChannelSet ChannelSet::FrameRange(const ChannelSet& source, std::uint64_t offset, std::uint64_t count) {
  ChannelSet view = source;
  for (std::uint64_t i = 0; i < source.channelCount; ++i) view.channels[i] = source.channels[i] + offset;
  view.frameCount = std::min(source.frameCount - offset, count);
  return view;
}

ChannelSet ChannelSet::ChannelRange(const ChannelSet& source, std::uint64_t firstChannel, std::uint64_t count) {
  ChannelSet view;
  const std::uint64_t first = std::min(source.channelCount, firstChannel);
  view.channelCount = std::min(source.channelCount - first, count);
  view.frameCount = source.frameCount;
  for (std::uint64_t i = 0; i < view.channelCount; ++i) {
    view.channels[i] = source.channels[first + i];
    if (source.silentMask & (std::uint64_t{1} << (first + i))) view.silentMask |= std::uint64_t{1} << i;
  }
  return view;
}

void ChannelBuffer::Allocate(std::uint64_t channelCount, std::uint64_t frameCount) {
  channelCount = std::min(channelCount, ChannelSet::kMaxChannels);
  data_.assign(channelCount, std::vector<float>(frameCount, 0.0f));
  channelCount_ = channelCount;
  frameCount_ = frameCount;
}

ChannelSet ChannelBuffer::GetChannelSet() {
  ChannelSet set;
  set.channelCount = channelCount_;
  set.frameCount = frameCount_;
  for (std::uint64_t i = 0; i < channelCount_; ++i) set.channels[i] = data_[i].data();
  return set;
}

}  // namespace velmor::audio
