// A node renders blocks from an event table on a real-time worker thread, as a render job does:
// parameter and bypass changes land on their frames, bypass and tail follow the processing
// states, the listener hears every change, and the lines raised on the worker reach the log
// only when the main thread drains the real-time log.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "../device/HeapUseCount.h"
#include "TestNode.h"
#include "support/LogCapture.h"
#include "velmor/audio/AudioEvents.h"
#include "velmor/audio/EventBufferTable.h"
#include "velmor/audio/ScopedFlushDenormals.h"
#include "velmor/logging/RealtimeLog.h"

namespace velmor::audio {
namespace {

using logging::Severity;
using testing::GainTestNode;
using testing::RecordingListener;
using State = Node::ProcessingState;

constexpr std::uint64_t kFrames = 64;
constexpr std::int32_t kNodeId = 7;

struct NoEventConnections : EventConnectionSource {
  std::uint64_t CountEventConnectionsInto(std::int32_t) const override { return 0; }
};

Event ParameterAt(std::uint64_t frame, std::uint32_t id, double value) {
  Event event(SetParameterEvent{.parameterId = id, .value = value});
  event.frameOffset = frame;
  return event;
}

// What one block of the script sends, and what the node leaves behind.
struct BlockScript {
  std::vector<Event> events;
  std::array<float, kFrames> output{};
  State state = State::On;
};

class NodeRenderTest : public ::testing::Test {
 protected:
  NodeRenderTest() {
    node_.SetTailFrames(100);
    node_.SetListener(&listener_);
    table_.AddNode(node_, NoEventConnections());
    logging::DrainRealtimeLog();  // lines another test left behind
  }

  // Renders one block of ones from the table, as a render job would.
  void RenderBlock(BlockScript& block) {
    for (const Event& event : block.events) table_.Push(event, kNodeId);
    std::array<float, kFrames> left;
    std::array<float, kFrames> right;
    left.fill(1.0f);
    right.fill(1.0f);
    ChannelSet channels;
    channels.channelCount = 2;
    channels.frameCount = kFrames;
    channels.channels[0] = left.data();
    channels.channels[1] = right.data();
    EventBufferSet& set = *table_.Find(kNodeId);
    node_.Render(channels, set.inputEvents);
    set.inputEvents.clear();
    block.output = left;
    block.state = node_.State();
  }

  GainTestNode node_{kNodeId};
  RecordingListener listener_;
  EventBufferTable table_;
  velmor::testing::LogCapture capture_;
  velmor::testing::ErrorHookRecorder hook_;
};

TEST_F(NodeRenderTest, ChangesLandOnTheirFramesAndWorkerLinesReachTheLogThroughTheRing) {
  std::vector<BlockScript> blocks(5);
  blocks[0].events = {ParameterAt(5, 9, 1.0), ParameterAt(10, 1, 0.5), ParameterAt(40, 1, 0.25)};
  blocks[1].events = {ParameterAt(20, 0, 1.0)};  // bypass on: the 100-frame tail starts
  blocks[4].events = {ParameterAt(30, 0, 0.0)};  // bypass off
  std::uint64_t heapUse = 1;
  std::thread worker([&] {
    const logging::ScopedRealtimeThread realtime;
    const ScopedFlushDenormals flush;
    const device::testing::ScopedHeapUseCount heap;
    for (BlockScript& block : blocks) RenderBlock(block);
    heapUse = heap.Count();
  });
  worker.join();
  EXPECT_EQ(heapUse, 0u);

  const auto frames = [](const BlockScript& block, std::uint64_t from, std::uint64_t to) {
    return std::vector<float>(block.output.begin() + from, block.output.begin() + to);
  };
  using Samples = std::vector<float>;
  EXPECT_EQ(frames(blocks[0], 0, 10), Samples(10, 1.0f));
  EXPECT_EQ(frames(blocks[0], 10, 40), Samples(30, 0.5f));
  EXPECT_EQ(frames(blocks[0], 40, 64), Samples(24, 0.25f));
  EXPECT_EQ(frames(blocks[1], 0, 64), Samples(64, 0.25f));  // the first bypassed slice is rendered
  EXPECT_EQ(blocks[1].state, State::Tail);
  EXPECT_EQ(frames(blocks[2], 0, 64), Samples(64, 0.25f));  // 100 − 64 frames of tail left
  EXPECT_EQ(blocks[2].state, State::Tail);
  EXPECT_EQ(frames(blocks[3], 0, 64), Samples(64, 1.0f));  // tail elapsed: passed through
  EXPECT_EQ(blocks[3].state, State::Off);
  EXPECT_EQ(frames(blocks[4], 0, 30), Samples(30, 1.0f));
  EXPECT_EQ(frames(blocks[4], 30, 64), Samples(34, 0.25f));
  EXPECT_EQ(blocks[4].state, State::On);
  EXPECT_EQ(node_.lastSkipped, 94u);
  EXPECT_EQ(node_.resets, 1);

  EXPECT_EQ(listener_.changes, (std::vector<RecordingListener::Change>{
                                   {kNodeId, 9, 1.0}, {kNodeId, 1, 0.5}, {kNodeId, 1, 0.25}, {kNodeId, 0, 1.0},
                                   {kNodeId, 0, 0.0}}));

  EXPECT_TRUE(capture_.Lines().empty());  // nothing was written on the worker
  EXPECT_EQ(hook_.Calls(), 0);
  EXPECT_EQ(logging::DrainRealtimeLog(), 1u);
  EXPECT_EQ(capture_.Messages(logging::channel::Audio, Severity::Error),
            std::vector<std::string>{"Parameter id `9` was not recognized by the node \"Gain test\" (7)"});
  EXPECT_EQ(hook_.Calls(), 1);
}

TEST_F(NodeRenderTest, AFloodedEventBufferGrowsWithAWarningFromTheWorker) {
  BlockScript block;
  for (std::uint64_t i = 0; i <= EventBufferTable::kEventsPerSource; ++i) block.events.push_back(ParameterAt(i / 4, 1, 0.5));
  std::thread worker([&] {
    const logging::ScopedRealtimeThread realtime;
    RenderBlock(block);
  });
  worker.join();
  EXPECT_EQ(block.output[63], 0.5f);
  EXPECT_EQ(listener_.changes.size(), 151u);
  EXPECT_TRUE(capture_.Lines().empty());
  EXPECT_EQ(logging::DrainRealtimeLog(), 1u);
  EXPECT_EQ(capture_.Messages(logging::channel::Audio, Severity::Warning),
            std::vector<std::string>{"Event buffer is full so it will be reallocated on the audio thread! This should "
                                     "never happen; reconsider the buffer maximum capacity or stop flooding it."});
}

}  // namespace
}  // namespace velmor::audio
