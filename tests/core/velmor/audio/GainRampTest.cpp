#include "velmor/audio/GainRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/LogCapture.h"

namespace velmor::audio {
namespace {

using logging::Severity;
using velmor::testing::ErrorHookRecorder;
using velmor::testing::LogCapture;

// One channel of ones: after Apply, each sample is the gain applied to its frame.
struct Ones {
  explicit Ones(std::uint64_t frames) : buffer(1, frames) {
    std::fill_n(buffer.GetChannelSet().channels[0], frames, 1.0f);
  }
  ChannelSet Set() { return buffer.GetChannelSet(); }
  float operator[](std::uint64_t frame) { return Set().channels[0][frame]; }
  ChannelBuffer buffer;
};

GainRamp RampAt(double sampleRate) {
  GainRamp ramp;
  ramp.SetSampleRate(sampleRate);
  return ramp;
}

TEST(GainRampTest, RampsOverItsFramesAndHoldsTheTargetAfterwards) {
  GainRamp ramp = RampAt(48000);
  ramp.Start(0.003, 0.0, 1.0);
  EXPECT_EQ(ramp.DurationFrames(), 144.0);
  EXPECT_EQ(ramp.RemainingFrames(), 144);

  Ones block(256);
  ramp.Apply(block.Set(), 1, 256, 0);
  EXPECT_EQ(block[0], 0.0f);
  EXPECT_NEAR(block[72], 72.0f / 143, 1e-6f);
  EXPECT_EQ(block[143], static_cast<float>(144.0 / 144));
  EXPECT_EQ(block[144], 1.0f);
  EXPECT_EQ(block[255], 1.0f);
  EXPECT_FALSE(ramp.IsRamping());
  EXPECT_EQ(ramp.CurrentGain(), 1.0);
}

TEST(GainRampTest, EachBlockStartsWhereTheLastEndedAndEndsExactlyOnTheGainReached) {
  GainRamp ramp = RampAt(1000);
  ramp.Start(0.1, 0.3, -0.4);  // 100 frames
  float previousLast = 0.3f;
  for (int block = 0; block < 3; ++block) {
    Ones samples(40);
    ramp.Apply(samples.Set(), 1, 40, 0);
    const std::uint64_t ramped = std::min<std::int64_t>(40, 100 - block * 40);
    EXPECT_EQ(samples[0], previousLast) << block;
    if (block < 2) {
      EXPECT_EQ(samples[ramped - 1], static_cast<float>(ramp.CurrentGain())) << block;
    }
    previousLast = samples[ramped - 1];
  }
  EXPECT_FLOAT_EQ(previousLast, -0.4f);
  EXPECT_FALSE(ramp.IsRamping());
}

TEST(GainRampTest, RampByRateAndRampOfEqualGains) {
  GainRamp ramp = RampAt(100);
  ramp.StartWithRate(2.0, 1.0, 0.0);
  EXPECT_EQ(ramp.RemainingFrames(), 50);

  GainRamp flat = RampAt(100);
  flat.StartWithRate(2.0, 0.5, 0.5);
  EXPECT_TRUE(flat.IsRamping());
  Ones block(4);
  flat.Apply(block.Set(), 1, 4, 0);
  EXPECT_FALSE(flat.IsRamping());
  EXPECT_EQ(block[0], 0.5f);
  EXPECT_EQ(block[3], 0.5f);
}

TEST(GainRampTest, DurationsAreTruncatedTo32Bits) {
  GainRamp ramp = RampAt(1);
  ramp.Start(4294967296.0 + 10.5, 0.0, 1.0);
  EXPECT_EQ(ramp.RemainingFrames(), 10);
}

TEST(GainRampTest, ConstantGainAppliesOnlyToItsRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  GainRamp ramp = RampAt(100);
  Ones block(4);
  block.Set().channels[0][2] = nan;
  ramp.Apply(block.Set(), 1, 4, 0);  // gain 1: untouched, not-a-number stays
  EXPECT_TRUE(std::isnan(block[2]));

  ramp.StartWithRate(1000.0, 1.0, 0.0);  // ends at once on 0
  ramp.Apply(block.Set(), 1, 2, 1);
  EXPECT_EQ(block[0], 1.0f);
  EXPECT_EQ(block[2], 0.0f);  // zero gain writes zeros, even over not-a-number
  EXPECT_EQ(block[3], 1.0f);
}

TEST(GainRampTest, MisuseIsRefusedWithAnErrorAndLeavesTheRamp) {
  struct Case {
    std::function<void(GainRamp&)> call;
    std::string message;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {[](GainRamp& r) { r.Start(0.0, 0.0, 1.0); }, "The duration of a ramp: 0 must be a positive value"},
      {[](GainRamp& r) { r.Start(-0.25, 0.0, 1.0); }, "The duration of a ramp: -0.25 must be a positive value"},
      {[nan](GainRamp& r) { r.Start(nan, 0.0, 1.0); }, "The duration of a ramp: nan must be a positive value"},
      {[](GainRamp& r) { r.StartWithRate(0.0, 0.0, 1.0); }, "The rate gain of a ramp: 0 must be a positive value"},
      {[](GainRamp& r) { r.StartWithRate(1.5, 0.0, 1.0); },
       "You should stop the current gain ramp before starting a new one"},
      {[](GainRamp& r) { r.Start(1.0, 0.0, 1.0); }, "You should stop the current gain ramp before starting a new one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    GainRamp ramp = RampAt(100);
    ramp.Start(0.5, 0.2, 0.8);
    Ones block(10);
    ramp.Apply(block.Set(), 1, 10, 0);
    const GainRamp before = ramp;

    const LogCapture capture;
    const ErrorHookRecorder hook;
    c.call(ramp);
    EXPECT_EQ(capture.Messages(logging::channel::Audio, Severity::Error), std::vector<std::string>{c.message});
    EXPECT_EQ(hook.Calls(), 1);
    EXPECT_TRUE(ramp.IsRamping());
    EXPECT_EQ(ramp.RemainingFrames(), before.RemainingFrames());
    EXPECT_EQ(ramp.CurrentGain(), before.CurrentGain());
    EXPECT_EQ(ramp.TargetGain(), before.TargetGain());
  }
}

}  // namespace
}  // namespace velmor::audio
