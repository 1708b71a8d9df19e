#include "velmor/audio/BlockFifo.h"

#include <gtest/gtest.h>

#include <thread>

namespace velmor::audio {
namespace {

// Fills every channel c of the buffer with value first + c * 1000 + frame.
void Ramp(ChannelBuffer& buffer, float first) {
  ChannelSet set = buffer.GetChannelSet();
  for (std::uint64_t c = 0; c < set.channelCount; ++c) {
    for (std::uint64_t f = 0; f < set.frameCount; ++f) set.channels[c][f] = first + c * 1000.0f + f;
  }
}

TEST(BlockFifo, HoldsAsManyBlocksAsItsPoolAndRefusesMoreUntilOneIsRead) {
  BlockFifo fifo(4, 16, 2);
  ChannelBuffer block(2, 16);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(fifo.Write(block.GetChannelSet(), 1, 0));
  EXPECT_FALSE(fifo.Write(block.GetChannelSet(), 1, 0));
  EXPECT_EQ(fifo.RingSize(), 5u);
  ChannelSet out = block.GetChannelSet();
  EXPECT_TRUE(fifo.Read(out, 1, 0));
  EXPECT_TRUE(fifo.Write(block.GetChannelSet(), 1, 0));
  EXPECT_EQ(fifo.QueuedBlocks(), 4u);
}

TEST(BlockFifo, ZeroBlocksAlwaysSucceedAndMovesNothing) {
  BlockFifo fifo(2, 8, 1);
  ChannelBuffer buffer(1, 8);
  ChannelSet set = buffer.GetChannelSet();
  EXPECT_TRUE(fifo.Read(set, 0, 0));
  EXPECT_TRUE(fifo.Write(set, 0, 0));
  EXPECT_EQ(fifo.QueuedBlocks(), 0u);
  EXPECT_FALSE(fifo.Read(set, 1, 0));
}

TEST(BlockFifo, WritesAndReadsBlocksInOrderAtTheFrameOffsets) {
  BlockFifo fifo(4, 128, 2);
  ChannelBuffer source(2, 300);
  Ramp(source, -43.0f);
  ASSERT_TRUE(fifo.Write(source.GetChannelSet(), 2, 44));
  ChannelBuffer destination(2, 400);
  ChannelSet out = destination.GetChannelSet();
  ASSERT_TRUE(fifo.Read(out, 2, 64));
  for (std::uint64_t c = 0; c < 2; ++c) {
    EXPECT_EQ(out.channels[c][63], 0.0f);
    EXPECT_EQ(out.channels[c][64], 1.0f + c * 1000.0f);
    EXPECT_EQ(out.channels[c][319], 1.0f + c * 1000.0f + 255.0f);
    EXPECT_EQ(out.channels[c][320], 0.0f);
  }
}

TEST(BlockFifo, AMonoFifoWritesOnlyTheFirstChannelOfAStereoDestination) {
  BlockFifo fifo(2, 4, 1);
  ChannelBuffer source(2, 4);
  Ramp(source, 5.0f);
  ASSERT_TRUE(fifo.Write(source.GetChannelSet(), 1, 0));
  ChannelBuffer destination(2, 4);
  ChannelSet out = destination.GetChannelSet();
  out.silentMask = ChannelSet::kAllSilent;
  ASSERT_TRUE(fifo.Read(out, 1, 0));
  EXPECT_EQ(out.channels[0][3], 8.0f);
  EXPECT_EQ(out.channels[1][3], 0.0f);
  EXPECT_EQ(out.silentMask & 3u, 2u);
}

TEST(BlockFifo, CarriesEveryBlockIntactBetweenTwoThreads) {
  constexpr std::uint64_t kFrames = 32;
  constexpr int kBlocks = 20000;
  BlockFifo fifo(3, kFrames, 2);
  std::thread producer([&] {
    ChannelBuffer block(2, kFrames);
    for (int i = 0; i < kBlocks; ++i) {
      Ramp(block, static_cast<float>(i));
      while (!fifo.Write(block.GetChannelSet(), 1, 0)) std::this_thread::yield();
    }
  });
  ChannelBuffer block(2, kFrames);
  ChannelSet out = block.GetChannelSet();
  int mismatches = 0;
  for (int i = 0; i < kBlocks; ++i) {
    while (!fifo.Read(out, 1, 0)) std::this_thread::yield();
    if (out.channels[0][0] != i || out.channels[1][kFrames - 1] != i + 1000.0f + kFrames - 1) ++mismatches;
  }
  producer.join();
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace velmor::audio
