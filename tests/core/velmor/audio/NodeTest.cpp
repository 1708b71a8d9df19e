#include "velmor/audio/Node.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "TestNode.h"
#include "support/LogCapture.h"

namespace velmor::audio {
namespace {

using testing::GainTestNode;
using testing::RecordingListener;
using State = Node::ProcessingState;

// Two channels of ones, audible or marked silent.
struct Block {
  explicit Block(std::uint64_t frames = 256) : buffer(2, frames) {
    set = buffer.GetChannelSet();
    for (std::uint64_t c = 0; c < 2; ++c) std::fill_n(set.channels[c], frames, 1.0f);
  }
  ChannelSet& Silent() {
    set.silentMask = ChannelSet::kAllSilent;
    return set;
  }
  ChannelSet& Audible() {
    set.silentMask = 0;
    return set;
  }
  ChannelBuffer buffer;
  ChannelSet set;
};

// Processes one block through the bypass rules; true when the processing ran.
bool RunBlock(GainTestNode& node, ChannelSet& channels) {
  const int runsBefore = node.runs;
  node.ProcessWithBypass(channels, [&node, &channels](std::uint64_t skipped) {
    ++node.runs;
    node.lastSkipped = skipped;
    channels.channels[0][0] = 2.0f;
    return node.writesAudio;
  });
  return node.runs > runsBefore;
}

TEST(NodeTest, ANewNodeHasOnlyBypassAndProcesses) {
  const GainTestNode node(3, "Gain", {1, 2, 3, 4});
  EXPECT_EQ(node.NodeId(), 3);
  EXPECT_EQ(node.Name(), "Gain");
  EXPECT_EQ(node.Ports().eventOutputs, 4u);
  ASSERT_EQ(node.Parameters().size(), 2u);  // the kind added "Gain"
  const Parameter& bypass = node.Parameters()[0];
  EXPECT_EQ(bypass.id, 0u);
  EXPECT_EQ(bypass.name, "Bypass");
  EXPECT_EQ(bypass.kind, 0);
  EXPECT_EQ(bypass.sourceId, -1);
  EXPECT_EQ(bypass.sourceStamp, -1);
  EXPECT_FALSE(bypass.tag);
  EXPECT_EQ(node.Cluster(), -1);
  EXPECT_TRUE(node.IsEnabled());
  EXPECT_TRUE(node.IsRenderActive());
  EXPECT_FALSE(node.IsLive());
  EXPECT_FALSE(node.IsBypassed());
  EXPECT_EQ(node.State(), State::On);
  EXPECT_EQ(node.GetLatency(), 0u);
  EXPECT_FALSE(node.HasLatency());
}

TEST(NodeTest, BypassWithoutTailPassesBlocksThroughAndHandsOverTheSkippedFrames) {
  GainTestNode node;
  node.UpdateParameter(0, 1.0);
  EXPECT_TRUE(node.IsBypassed());
  EXPECT_EQ(node.State(), State::Off);

  Block first(256);
  EXPECT_FALSE(RunBlock(node, first.Audible()));
  EXPECT_EQ(first.set.channels[0][0], 1.0f);  // untouched
  EXPECT_EQ(first.set.silentMask, 0u);
  Block second(100);
  EXPECT_FALSE(RunBlock(node, second.Audible()));
  EXPECT_EQ(node.SkippedFrames(), 356u);
  EXPECT_EQ(node.resets, 0);  // bypass does not reset

  node.UpdateParameter(0, 0.0);
  EXPECT_EQ(node.State(), State::On);
  Block third(10);
  EXPECT_TRUE(RunBlock(node, third.Audible()));
  EXPECT_EQ(node.lastSkipped, 356u);
  EXPECT_EQ(node.SkippedFrames(), 0u);
}

TEST(NodeTest, AnyNonZeroBypassValueSwitchesBypassOn) {
  for (const double value : {1.0, -0.5, std::numeric_limits<double>::quiet_NaN()}) {
    GainTestNode node;
    node.UpdateParameter(0, value);
    EXPECT_TRUE(node.IsBypassed()) << value;
  }
}

TEST(NodeTest, SilenceWithATailRendersUntilTheTailElapsesThenResetsOnce) {
  GainTestNode node;
  node.SetTailFrames(1000);
  Block block(256);
  std::vector<bool> rendered;
  for (int i = 0; i < 6; ++i) rendered.push_back(RunBlock(node, block.Silent()));
  EXPECT_EQ(rendered, (std::vector<bool>{true, true, true, true, false, false}));
  EXPECT_EQ(node.resets, 1);
  EXPECT_EQ(node.State(), State::Off);
  EXPECT_EQ(node.SkippedFrames(), 512u);
  EXPECT_EQ(block.set.silentMask, ChannelSet::kAllSilent);  // skipped blocks keep their mask

  EXPECT_TRUE(RunBlock(node, block.Audible()));
  EXPECT_EQ(node.State(), State::On);
  EXPECT_EQ(node.lastSkipped, 512u);
}

TEST(NodeTest, BypassWithATailKeepsProcessingUntilTheTailElapses) {
  GainTestNode node;
  node.SetTailFrames(300);
  node.UpdateParameter(0, 1.0);
  EXPECT_EQ(node.State(), State::On);
  Block block(256);
  EXPECT_TRUE(RunBlock(node, block.Audible()));  // the first bypassed block, tail starts
  EXPECT_EQ(node.State(), State::Tail);
  EXPECT_TRUE(RunBlock(node, block.Audible()));  // 44 frames of tail left
  EXPECT_FALSE(RunBlock(node, block.Audible()));
  EXPECT_EQ(node.resets, 1);
}

TEST(NodeTest, OnlyTheLow32BitsOfTheTailCount) {
  GainTestNode node;
  node.SetTailFrames((std::uint64_t{1} << 32) + 300);
  Block block(256);
  EXPECT_TRUE(RunBlock(node, block.Silent()));
  EXPECT_TRUE(RunBlock(node, block.Silent()));
  EXPECT_FALSE(RunBlock(node, block.Silent()));
}

TEST(NodeTest, SilenceWithoutTailStopsAtOnceWithReset) {
  GainTestNode node;
  Block block(64);
  EXPECT_FALSE(RunBlock(node, block.Silent()));
  EXPECT_EQ(node.resets, 1);
  EXPECT_EQ(node.SkippedFrames(), 64u);
}

TEST(NodeTest, SilenceMeansEveryChannelBitUpTo64) {
  ChannelBuffer buffer(64, 4);
  ChannelSet set = buffer.GetChannelSet();
  GainTestNode node;
  set.silentMask = ~std::uint64_t{0} >> 1;  // channel 63 audible
  EXPECT_TRUE(RunBlock(node, set));
  EXPECT_EQ(set.silentMask, 0u);  // the processing wrote audio

  set.silentMask = ChannelSet::kAllSilent;
  EXPECT_FALSE(RunBlock(node, set));
}

TEST(NodeTest, ProcessingThatWritesNothingKeepsTheMask) {
  GainTestNode node;
  node.writesAudio = false;
  node.SetTailFrames(10);
  Block block(4);
  EXPECT_TRUE(RunBlock(node, block.Silent()));
  EXPECT_EQ(block.set.silentMask, ChannelSet::kAllSilent);
}

TEST(NodeTest, UpdateParameterSmoothsOnlyWhileProcessingAndTellsTheListenerOfEveryId) {
  GainTestNode node(5);
  RecordingListener listener;
  node.SetListener(&listener);
  node.UpdateParameter(1, 0.5);
  EXPECT_EQ(node.smoothedSets, 1);
  node.UpdateParameter(0, 1.0);  // off: no tail
  node.UpdateParameter(1, 0.25);
  EXPECT_EQ(node.immediateSets, 1);
  EXPECT_EQ(node.gain, 0.25);
  EXPECT_EQ(listener.changes,
            (std::vector<RecordingListener::Change>{{5, 1, 0.5}, {5, 0, 1.0}, {5, 1, 0.25}}));
}

TEST(NodeTest, UnknownParametersLogTheirIdAndTheNode) {
  const velmor::testing::LogCapture capture;
  const velmor::testing::ErrorHookRecorder hook;
  GainTestNode node(12, "Echo \"left\"");
  node.UpdateParameter(9, 1.0);
  EXPECT_EQ(node.GetParameter(4), 0.0);
  EXPECT_EQ(capture.Messages(logging::channel::Audio, logging::Severity::Error),
            (std::vector<std::string>{"Parameter id `9` was not recognized by the node \"Echo \"left\"\" (12)",
                                      "Parameter id `4` was not recognized by the node \"Echo \"left\"\" (12)"}));
  EXPECT_EQ(hook.Calls(), 2);
}

TEST(NodeTest, TagsOutsideTheListAreIgnored) {
  GainTestNode node;
  node.SetParameterTag(1, true);
  node.SetParameterTag(2, true);
  EXPECT_TRUE(node.GetParameterTag(1));
  EXPECT_FALSE(node.GetParameterTag(0));
  EXPECT_FALSE(node.GetParameterTag(2));
  EXPECT_EQ(node.Parameters().size(), 2u);
}

}  // namespace
}  // namespace velmor::audio
