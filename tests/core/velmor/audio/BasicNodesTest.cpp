#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "TestNode.h"
#include "support/LogCapture.h"
#include "velmor/audio/GainNode.h"
#include "velmor/audio/IsolatorEQNode.h"
#include "velmor/audio/PassThroughNode.h"
#include "velmor/audio/SingleParameterNode.h"
#include "velmor/logging/LogChannel.h"

namespace velmor::audio {
namespace {

constexpr double kRate = 48000.0;
constexpr std::uint64_t kBlock = 256;

// A stereo block: left holds left(frame), right holds right(frame).
class Block {
 public:
  template <typename Left, typename Right>
  Block(std::uint64_t frames, Left left, Right right) : buffer_(2, frames) {
    ChannelSet set = buffer_.GetChannelSet();
    for (std::uint64_t f = 0; f < frames; ++f) {
      set.channels[0][f] = left(f);
      set.channels[1][f] = right(f);
    }
    set_ = set;
  }
  explicit Block(float value = 1.0F, std::uint64_t frames = kBlock)
      : Block(frames, [value](std::uint64_t) { return value; }, [value](std::uint64_t) { return value; }) {}

  ChannelSet& Set() { return set_; }
  float At(std::uint64_t channel, std::uint64_t frame) const { return set_.channels[channel][frame]; }

 private:
  ChannelBuffer buffer_;
  ChannelSet set_;
};

Event ParameterAt(std::uint32_t id, double value, std::uint64_t frame) {
  Event event{SetParameterEvent{id, value}};
  event.frameOffset = frame;
  return event;
}

TEST(PassThroughNode, AnswersZeroIgnoresSetsAndLeavesAudio) {
  const velmor::testing::LogCapture log;
  PassThroughNode node(1, "passThrough");
  node.SetParameter(3, 1.0);
  node.SetParameterImmediately(0, 1.0);
  EXPECT_EQ(node.GetParameter(0), 0.0);
  EXPECT_EQ(node.GetParameter(9), 0.0);
  Block block(0.5F);
  node.Render(block.Set(), {});
  EXPECT_EQ(block.At(1, 100), 0.5F);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(node.Ports().audioInputs, 2u);
  EXPECT_EQ(node.Ports().eventInputs, 0u);
}

TEST(GainNode, ChangesRampOverThreeMillisecondsFromTheGainReachedAtTheirFrame) {
  GainNode node(2, "gain");
  node.Prepare(kBlock, kRate);
  const Event change = ParameterAt(1, 0.5, 100);
  Block block;
  node.Render(block.Set(), std::span(&change, 1));
  EXPECT_EQ(block.At(0, 99), 1.0F) << "nothing changes before the event's frame";
  EXPECT_LT(block.At(0, 101), 1.0F);
  EXPECT_GT(block.At(0, 242), 0.5F);
  EXPECT_EQ(block.At(0, 243), 0.5F) << "the 144th frame (3 ms) from the event reaches the gain";

  // A change while a ramp runs starts from the gain reached.
  node.SetParameter(1, 1.0);
  Block partial(1.0F, 72);
  node.Render(partial.Set(), {});
  const float reached = partial.At(1, 71);
  node.SetParameter(1, 0.0);
  Block next(1.0F, 1);
  node.Render(next.Set(), {});
  EXPECT_LE(next.At(0, 0), reached);
  EXPECT_GT(next.At(0, 0), 0.5F);
}

TEST(GainNode, ZeroGainClearsAndMarksSilentAndARestartRampsFromTheGain) {
  GainNode node(2, "gain");
  node.Prepare(kBlock, kRate);
  node.SetParameterImmediately(1, 0.0);
  Block block;
  node.Render(block.Set(), {});
  EXPECT_EQ(block.At(0, 0), 0.0F);
  EXPECT_TRUE(block.Set().IsSilent());

  // After a device restart the first change ramps from where the gain is, not from silence.
  node.SetParameterImmediately(1, 0.5);
  node.Prepare(kBlock, kRate);
  node.SetParameter(1, 1.0);
  Block ramp;
  node.Render(ramp.Set(), {});
  EXPECT_GE(ramp.At(0, 0), 0.5F);
  EXPECT_EQ(ramp.At(0, 200), 1.0F);

  node.UpdateParameter(0, 1.0);  // bypassed, and a gain node has no tail
  Block bypassed(0.25F);
  node.Render(bypassed.Set(), {});
  EXPECT_EQ(bypassed.At(1, 255), 0.25F);
}

TEST(PanNode, ImmediateFullRightAndAResetEventEndsARampAtItsFrame) {
  PanNode node(3, "pan");
  node.Prepare(kBlock, kRate);
  node.SetParameterImmediately(1, 1.0);
  Block block(kBlock, [](std::uint64_t) { return 0.25F; }, [](std::uint64_t) { return 0.5F; });
  node.Render(block.Set(), {});
  EXPECT_EQ(block.At(0, 0), 0.0F);
  EXPECT_EQ(block.At(1, 0), 0.75F) << "the left channel moved into the right at once";

  std::vector<Event> events{ParameterAt(1, -1.0, 0), Event{EffectSlotResetEvent{}}};
  events[1].frameOffset = 10;
  Block ramp(kBlock, [](std::uint64_t) { return 0.25F; }, [](std::uint64_t) { return 0.5F; });
  node.Render(ramp.Set(), events);
  EXPECT_GT(ramp.At(1, 5), 0.0F) << "ramping from the right";
  EXPECT_EQ(ramp.At(0, 10), 0.75F) << "full left from the reset's frame";
  EXPECT_EQ(ramp.At(1, 10), 0.0F);
  EXPECT_EQ(node.GetParameter(PanNode::kValue), -1.0);
}

TEST(ComboFilterNode, ValuesMapOntoThePositionsAndABypassedFilterRingsFiftyMilliseconds) {
  ComboFilterNode node(4, "comboFilter");
  node.Prepare(kBlock, kRate);
  EXPECT_EQ(node.TailFrames(), 2400u);
  node.SetParameterImmediately(1, -1.0);
  EXPECT_EQ(node.GetProcessor().GetPosition(), 0.0);
  EXPECT_NEAR(node.GetProcessor().GetLowPass().GetFrequency(), 80.0, 1e-9);
  node.SetParameterImmediately(1, 1.0);
  EXPECT_NEAR(node.GetProcessor().GetHighPass().GetFrequency(), 17000.0, 1e-6);
  node.SetParameterImmediately(1, 0.0);
  EXPECT_EQ(node.GetProcessor().GetPosition(), 0.5);

  node.SetParameterImmediately(1, 0.5);
  node.UpdateParameter(0, 1.0);  // bypass on: the tail starts
  int blocks = 0;
  for (; blocks < 20 && node.State() != Node::ProcessingState::Off; ++blocks) {
    Block block;
    node.Render(block.Set(), {});
  }
  EXPECT_EQ(blocks, 11) << "the first block, nine tail blocks, and the eleventh finds the 2400 frames spent";
}

TEST(IsolatorEQNode, UnitGainsSumFlatAndKillsFadeWithinFiveMilliseconds) {
  IsolatorEQNode node(5, "isolatorEQ");
  node.Prepare(kBlock, kRate);
  for (const double frequency : {60.0, 300.0, 1000.0, 4000.0, 12000.0}) {
    IsolatorEQNode flat(6, "isolatorEQ");
    flat.Prepare(kBlock, kRate);
    double power = 0.0;
    for (std::uint64_t b = 0; b < 100; ++b) {
      const auto sine = [&](std::uint64_t f) {
        return static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(b * kBlock + f) / kRate));
      };
      Block block(kBlock, sine, sine);
      flat.Render(block.Set(), {});
      if (b < 80) continue;
      for (std::uint64_t f = 0; f < kBlock; ++f) power += double{block.At(0, f)} * block.At(0, f);
    }
    // A unit sine has the power 1/2 whatever its phase.
    EXPECT_NEAR(std::sqrt(2.0 * power / (20 * kBlock)), 1.0, 0.01) << frequency << " Hz";
  }

  node.SetParameter(4, 1.0);  // LowKill
  for (int i = 0; i < 1; ++i) {
    Block block;
    node.Render(block.Set(), {});
  }
  EXPECT_EQ(node.GetIsolator().GetBand(IsolatorEQ::kLow).ramp.CurrentGain(), 0.0) << "240 frames at 200 per second";
  node.SetParameter(1, 0.5);  // stored while killed
  EXPECT_EQ(node.GetParameter(1), 0.5);
  EXPECT_EQ(node.GetIsolator().GetBand(IsolatorEQ::kLow).ramp.TargetGain(), 0.0);
  node.SetParameter(4, 0.0);
  EXPECT_EQ(node.GetIsolator().GetBand(IsolatorEQ::kLow).ramp.TargetGain(), 0.5);
  EXPECT_EQ(node.GetParameter(4), 0.0);
  node.SetParameter(5, std::nan(""));
  EXPECT_EQ(node.GetParameter(5), 1.0) << "not-a-number kills";

  const velmor::testing::LogCapture log;
  EXPECT_EQ(node.GetParameter(7), 0.0);
  EXPECT_EQ(log.Messages(logging::channel::Audio, logging::Severity::Error).size(), 1u);
}

}  // namespace
}  // namespace velmor::audio
