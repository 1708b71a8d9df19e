#include "velmor/audio/ChannelSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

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

ChannelBuffer Filled(std::uint64_t channels, std::uint64_t frames, float value) {
  ChannelBuffer buffer(channels, frames);
  ChannelSet set = buffer.GetChannelSet();
  for (std::uint64_t c = 0; c < channels; ++c) std::fill_n(set.channels[c], frames, value);
  return buffer;
}

TEST(ChannelSetTest, AddMixesAndKeepsOnlyBitsBothSidesHad) {
  for (const std::uint64_t channels : {std::uint64_t{2}, std::uint64_t{64}}) {
    SCOPED_TRACE(channels);
    ChannelBuffer target = Filled(channels, 4, 1.0f);
    ChannelBuffer source = Filled(channels, 4, 2.0f);
    ChannelSet to = target.GetChannelSet();
    ChannelSet from = source.GetChannelSet();

    from.silentMask = ChannelSet::kAllSilent;  // claims silence: not even its samples are read
    to.silentMask = 0b01;
    to.Add(from);
    EXPECT_EQ(to.channels[channels - 1][3], 1.0f);
    EXPECT_EQ(to.silentMask, 0b01u);

    from.silentMask = ~std::uint64_t{0b10};  // channel 1 audible
    to.silentMask = ChannelSet::kAllSilent;
    to.Add(from);
    EXPECT_EQ(to.channels[0][0], 3.0f);
    EXPECT_EQ(to.channels[channels - 1][3], 3.0f);
    EXPECT_EQ(to.silentMask, ~std::uint64_t{0b10});
  }
}

TEST(ChannelSetTest, ScaleClearsOnlyForAnExactZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float gain;
    float sample;  // what 2.0 becomes
    bool silent;
  };
  for (const Case& c : {Case{0.0f, 0.0f, true}, Case{-0.0f, 0.0f, true}, Case{1.0f, 2.0f, false},
                        Case{0.5f, 1.0f, false}, Case{nan, nan, false}}) {
    SCOPED_TRACE(c.gain);
    ChannelBuffer buffer = Filled(3, 5, 2.0f);
    ChannelSet set = buffer.GetChannelSet();
    set.silentMask = 0b100;
    set.Scale(c.gain);
    EXPECT_EQ(set.silentMask, c.silent ? ChannelSet::kAllSilent : 0b100u);
    if (std::isnan(c.sample)) EXPECT_TRUE(std::isnan(set.channels[2][4]));
    else EXPECT_EQ(set.channels[2][4], c.sample);
  }
}

TEST(ChannelSetTest, SubtractReverseAndMinMaxLeaveTheMask) {
  ChannelBuffer a = Ramp(2, 4);  // channel 1: 101 102 103 104
  ChannelBuffer b = Filled(2, 4, 100.0f);
  ChannelBuffer target(2, 4);
  ChannelSet set = target.GetChannelSet();
  set.silentMask = ChannelSet::kAllSilent;
  set.Subtract(a.GetChannelSet(), b.GetChannelSet());
  EXPECT_EQ(set.channels[1][0], 1.0f);
  EXPECT_EQ(set.channels[1][3], 4.0f);
  set.Reverse();
  EXPECT_EQ(set.channels[1][0], 4.0f);
  EXPECT_EQ(set.channels[1][3], 1.0f);
  EXPECT_EQ(set.silentMask, ChannelSet::kAllSilent);

  set.channels[0][0] = 5.0f;
  set.channels[0][1] = -2.0f;
  set.channels[0][2] = 7.0f;
  set.channels[0][3] = -9.0f;
  EXPECT_EQ(set.MinMax(0, 0, 4), std::make_pair(-9.0f, 7.0f));
  EXPECT_EQ(set.MinMax(0, 1, 2), std::make_pair(-2.0f, 7.0f));
  EXPECT_EQ(set.MinMax(0, 2, 0), std::make_pair(7.0f, 7.0f));  // the first sample is always read
}

// The crossfade of a destination of ones with a source of zeros: what is left is the
// destination's weight at each frame.
std::vector<float> DestinationWeights(std::uint64_t frames, std::int64_t offset, std::uint64_t length,
                                      bool equalPower, bool reverse) {
  ChannelBuffer target = Filled(2, frames, 1.0f);
  ChannelBuffer source = Filled(2, frames, 0.0f);
  ChannelSet set = target.GetChannelSet();
  set.silentMask = 0b01;
  set.Crossfade(source.GetChannelSet(), offset, length, equalPower, reverse);
  EXPECT_EQ(set.silentMask, 0b01u);
  EXPECT_EQ(std::vector<float>(set.channels[0], set.channels[0] + frames),
            std::vector<float>(set.channels[1], set.channels[1] + frames));
  return {set.channels[0], set.channels[0] + frames};
}

TEST(ChannelSetTest, CrossfadeWeights) {
  using Weights = std::vector<float>;
  EXPECT_EQ(DestinationWeights(6, 0, 5, false, false), (Weights{1, 0.75f, 0.5f, 0.25f, 0, 0}));
  EXPECT_EQ(DestinationWeights(6, -2, 5, false, false), (Weights{1, 1, 1, 0.75f, 0.5f, 0.25f}));
  EXPECT_EQ(DestinationWeights(5, 0, 5, false, true), (Weights{0, 0.25f, 0.5f, 0.75f, 1}));
  // Length 0 divides by zero: position 0 weighs not-a-number, which counts as 1.
  EXPECT_EQ(DestinationWeights(3, 0, 0, false, false), (Weights{1, 0, 0}));
  EXPECT_EQ(DestinationWeights(3, 0, 1, false, false), (Weights{1, 0, 0}));

  const Weights equalPower = DestinationWeights(3, 0, 3, true, false);
  EXPECT_EQ(equalPower[0], 1.0f);
  EXPECT_FLOAT_EQ(equalPower[1], std::sin(static_cast<float>(M_PI) / 4));
  EXPECT_NEAR(equalPower[2], 0.0f, 1e-7f);
}

TEST(ChannelSetTest, CrossfadeMixesBothSides) {
  ChannelBuffer target = Filled(1, 3, 4.0f);
  ChannelBuffer source = Filled(1, 3, 8.0f);
  ChannelSet set = target.GetChannelSet();
  set.Crossfade(source.GetChannelSet(), 0, 3, false, false);
  EXPECT_EQ(std::vector<float>(set.channels[0], set.channels[0] + 3), (std::vector<float>{4, 6, 8}));
}

TEST(ChannelSetTest, ClearBeyondTheEndChangesNothing) {
  ChannelBuffer buffer = Ramp(1, 4);
  ChannelSet set = buffer.GetChannelSet();
  set.ClearFrames(9, 2);
  EXPECT_EQ(set.channels[0][3], 4.0f);
  EXPECT_EQ(set.silentMask, 0u);
}

}  // namespace
}  // namespace velmor::audio
