#include "velmor/audio/ChannelSet.h"

#include <algorithm>
#include <cstring>

namespace velmor::audio {

namespace {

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
