#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "support/LogCapture.h"
#include "velmor/audio/CrossfadingDelayLine.h"
#include "velmor/audio/DelayLine.h"
#include "velmor/logging/LogChannel.h"

namespace velmor::audio {
namespace {

using logging::Severity;
using testing::LogCapture;

// count frames numbered from first on: frame k holds k.
std::vector<float> Ramp(std::uint64_t first, std::uint64_t count) {
  std::vector<float> frames(count);
  std::iota(frames.begin(), frames.end(), static_cast<float>(first));
  return frames;
}

// Writes blocks of the ramp 1, 2, 3, … and reads each back; all frames read, in order.
std::vector<float> WriteAndRead(DelayLine& line, std::uint64_t blocks, std::uint64_t blockSize) {
  std::vector<float> out;
  for (std::uint64_t b = 0; b < blocks; ++b) {
    const std::vector<float> block = Ramp(1 + b * blockSize, blockSize);
    line.Write(block.data(), blockSize);
    std::vector<float> read(blockSize);
    line.Read(read.data(), blockSize);
    out.insert(out.end(), read.begin(), read.end());
  }
  return out;
}

TEST(DelayLine, BlocksComeBackShiftedByTheDelayAcrossTheRingsEnd) {
  DelayLine line;
  line.Allocate(0, 10, 4);
  std::vector<float> silent(4, 1.0F);
  line.Read(silent.data(), 4);
  EXPECT_EQ(silent, std::vector<float>(4, 0.0F)) << "nothing written yet";
  EXPECT_EQ(WriteAndRead(line, 1, 4), Ramp(1, 4)) << "delay 0 gives the block just written";

  DelayLine delayed;
  delayed.Allocate(3, 10, 4);
  const std::vector<float> out = WriteAndRead(delayed, 9, 4);  // 36 frames: the 14-frame ring wraps
  for (std::uint64_t k = 0; k < out.size(); ++k) EXPECT_EQ(out[k], k < 3 ? 0.0F : static_cast<float>(k - 2)) << k;
}

TEST(DelayLine, DelaysAboveTheMaximumAndBadSizesAreRefused) {
  const LogCapture log;
  DelayLine line;
  line.SetDelay(5);  // before Allocate: ignored silently
  line.Allocate(11, 10, 4);
  line.Allocate(1, 10, 0);
  EXPECT_FALSE(line.IsAllocated());
  line.Allocate(2, 10, 4);
  line.SetDelay(10);
  EXPECT_EQ(line.GetDelay(), 10u);
  line.SetDelay(11);
  EXPECT_EQ(line.GetDelay(), 10u);
  const std::vector<float> big = Ramp(1, 20);
  line.Write(big.data(), 20);  // longer than the ring: its newest 14 frames are kept
  std::vector<float> read(20, 9.0F);
  line.Read(read.data(), 20);
  EXPECT_EQ(read[19], 0.0F) << "frames beyond the ring read as silence";
  EXPECT_EQ(log.Messages(logging::channel::Audio, Severity::Error),
            (std::vector<std::string>{"Delay line maximum duration is too small",
                                      "Delay line audio buffer size is too small",
                                      "Delay line maximum duration is too small",
                                      "Cannot write more than the configured audio buffer size",
                                      "Cannot read more than the configured audio buffer size"}));
}

TEST(DelayLine, FractionalReadsInterpolateTowardsNewerFramesAndWrap) {
  DelayLine line;
  line.Allocate(13, 10, 4);  // refused: keeps no ring
  line.Allocate(10, 10, 4);  // ring of 14, read position 4 behind the write position 0
  const std::vector<float> block = Ramp(1, 4);
  line.Write(block.data(), 4);  // frames 1…4 at positions 1…4; read position now 8
  for (int i = 0; i < 9; ++i) line.Push(static_cast<float>(5 + i));  // 5…13 at 5…13; read position 3
  EXPECT_EQ(line.Delayed(), 3.0F);
  EXPECT_FLOAT_EQ(line.ReadFractional(2.25), 0.75F * 5.0F + 0.25F * 6.0F);
  line.Push(14.0F);  // at position 0; read position 4
  EXPECT_FLOAT_EQ(line.ReadFractional(9.5), 0.5F * 13.0F + 0.5F * 14.0F) << "wraps to position 0";
}

TEST(DelayLine, CapacityChangesKeepTheNewestFramesAtTheirAge) {
  DelayLine line;
  line.Allocate(4, 6, 2);  // ring of 8
  for (int k = 1; k <= 11; ++k) line.Push(static_cast<float>(k));
  ASSERT_EQ(line.Delayed(), 7.0F);
  line.SetCapacity(12, 2);  // grow to 14
  EXPECT_EQ(line.Delayed(), 7.0F);
  line.SetDelay(12);
  EXPECT_EQ(line.Delayed(), 0.0F) << "older than anything kept: silent";
  line.SetDelay(7);
  EXPECT_EQ(line.Delayed(), 4.0F);
  line.SetDelay(2);
  line.SetCapacity(2, 1);  // shrink to 3: frames 9, 10, 11 stay
  EXPECT_EQ(line.Delayed(), 9.0F);
  line.Push(12.0F);
  EXPECT_EQ(line.Delayed(), 10.0F);
}

class CrossfadingDelayLineTest : public ::testing::Test {
 protected:
  // Writes and reads the next block of the ramp 1, 2, 3, …
  std::vector<float> Next(std::uint64_t count = 64) {
    const std::vector<float> block = Ramp(next_, count);
    next_ += count;
    line.Write(block.data(), count);
    std::vector<float> out(count);
    line.Read(out.data(), count);
    return out;
  }

  CrossfadingDelayLine line;
  std::uint64_t next_ = 1;
};

TEST_F(CrossfadingDelayLineTest, ReachesItsTargetThroughAThreeMillisecondCrossfade) {
  line.Configure(100, 1000, 64, 48000.0);
  EXPECT_EQ(line.GetFadeLength(), 144u);
  EXPECT_EQ(Next(), Ramp(1, 64));
  EXPECT_EQ(Next(), Ramp(65, 64)) << "undelayed until 164 frames are written";
  const std::vector<float> third = Next();  // 192 frames: the crossfade to 100 starts
  EXPECT_EQ(line.GetDelay(), 100u);
  EXPECT_TRUE(line.IsCrossfading());
  // Frame i of the block sits at crossfade position i + 1: old (undelayed) and new blend.
  for (std::uint64_t i = 0; i < 64; ++i) {
    const float f = static_cast<float>(i + 1) / 144.0F;
    const float oldFrame = static_cast<float>(129 + i);
    EXPECT_FLOAT_EQ(third[i], (1.0F - f) * oldFrame + f * (oldFrame - 100.0F)) << i;
  }
  Next();
  Next();
  EXPECT_FALSE(line.IsCrossfading());
  const std::vector<float> steady = Next();
  EXPECT_EQ(steady, Ramp(321 - 100, 64)) << "steady at the new delay";

  line.SetTargetDelay(100);
  EXPECT_FALSE(line.IsCrossfading()) << "the present delay starts nothing";
  line.SetTargetDelay(50);
  EXPECT_TRUE(line.IsCrossfading());
  line.SetTargetDelay(10);
  EXPECT_EQ(line.GetDelay(), 50u) << "a second change waits for the running crossfade";
  for (int i = 0; i < 3; ++i) Next();  // 192 frames: the first crossfade ends within the last block
  EXPECT_EQ(line.GetDelay(), 50u);
  Next();
  EXPECT_EQ(line.GetDelay(), 10u);
}

TEST_F(CrossfadingDelayLineTest, MaximumBelowADelayInUseChangesNothingAndNoCrossfadeFromReconfiguring) {
  line.Configure(100, 1000, 64, 48000.0);
  for (int i = 0; i < 6; ++i) Next();
  line.SetMaxDelay(80, 64);
  const std::uint64_t first = next_;
  EXPECT_EQ(Next(), Ramp(first - 100, 64)) << "the line is unchanged";
  line.SetMaxDelay(200, 64);
  EXPECT_EQ(Next(), Ramp(first + 64 - 100, 64)) << "the delay survives the smaller ring";

  line.Configure(0, 1000, 64, 96000.0);  // a longer crossfade, none running
  EXPECT_FALSE(line.IsCrossfading());
}

}  // namespace
}  // namespace velmor::audio
