#include "velmor/audio/ChannelSet.h"

#include <gtest/gtest.h>

namespace velmor::audio {
namespace {

ChannelBuffer Ramp(std::uint64_t channels, std::uint64_t frames) {
  ChannelBuffer buffer(channels, frames);
  ChannelSet set = buffer.GetChannelSet();
  for (std::uint64_t c = 0; c < channels; ++c) {
    for (std::uint64_t i = 0; i < frames; ++i) set.channels[c][i] = static_cast<float>(c * 100 + i + 1);
  }
  return buffer;
}

TEST(ChannelSetTest, WholeClearMarksSilentAndPartialClearKeepsTheMask) {
  ChannelBuffer buffer = Ramp(2, 8);
  ChannelSet set = buffer.GetChannelSet();
  EXPECT_FALSE(set.IsSilent());
  set.ClearFrames(6, 100);
  EXPECT_EQ(set.channels[1][5], 106.0f);
  EXPECT_EQ(set.channels[1][6], 0.0f);
  EXPECT_EQ(set.silentMask, 0u);
  set.ClearFrames(0, 8);
  EXPECT_TRUE(set.IsSilent());
  EXPECT_EQ(set.channels[0][0], 0.0f);

  ChannelSet empty;
  empty.channelCount = 2;
  EXPECT_FALSE(empty.IsSilent());
  empty.ClearFrames(5, 1);  // zero frames: "the whole block"
  EXPECT_TRUE(empty.IsSilent());
}

TEST(ChannelSetTest, SilenceLooksOnlyAtTheSetsOwnChannels) {
  ChannelSet set;
  EXPECT_TRUE(set.IsSilent());
  set.channelCount = 64;
  set.silentMask = ~std::uint64_t{0} >> 1;
  EXPECT_FALSE(set.IsSilent());
  set.channelCount = 63;
  EXPECT_TRUE(set.IsSilent());
}

TEST(ChannelSetTest, RangesAliasTheSourceAndCarryItsBits) {
  ChannelBuffer buffer = Ramp(4, 10);
  ChannelSet set = buffer.GetChannelSet();
  set.silentMask = 0b1010;

  const ChannelSet frames = ChannelSet::FrameRange(set, 7, 5);
  EXPECT_EQ(frames.frameCount, 3u);
  EXPECT_EQ(frames.channels[2], set.channels[2] + 7);
  EXPECT_EQ(frames.silentMask, set.silentMask);

  const ChannelSet channels = ChannelSet::ChannelRange(set, 1, 10);
  EXPECT_EQ(channels.channelCount, 3u);
  EXPECT_EQ(channels.channels[0], set.channels[1]);
  EXPECT_EQ(channels.silentMask, 0b101u);
  EXPECT_EQ(ChannelSet::ChannelRange(set, 9, 2).channelCount, 0u);
}

TEST(ChannelSetTest, CopyFromTakesSamplesAndMask) {
  ChannelBuffer source = Ramp(2, 4);
  ChannelBuffer target(2, 4);
  ChannelSet from = source.GetChannelSet();
  from.silentMask = 0b10;
  ChannelSet to = target.GetChannelSet();
  to.CopyFrom(from);
  EXPECT_EQ(to.channels[1][3], 104.0f);
  EXPECT_EQ(to.silentMask, 0b10u);
}

}  // namespace
}  // namespace velmor::audio
