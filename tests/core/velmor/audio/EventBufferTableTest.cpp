#include "velmor/audio/EventBufferTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "TestNode.h"
#include "support/LogCapture.h"
#include "velmor/audio/AudioEvents.h"

namespace velmor::audio {
namespace {

using testing::GainTestNode;

// The event connections into each node, as the graph would count them.
struct FakeGraph : EventConnectionSource {
  std::uint64_t CountEventConnectionsInto(std::int32_t nodeId) const override {
    const auto found = connections.find(nodeId);
    return found == connections.end() ? 0 : found->second;
  }
  std::map<std::int32_t, std::uint64_t> connections;
};

Event Stop(bool immediate) { return Event(StopAllEvent{.immediate = immediate}); }

TEST(EventBufferTableTest, ReservesPerEventSourceAndPerOutputPort) {
  FakeGraph graph;
  graph.connections[1] = 2;
  const GainTestNode fed(1, "fed", {0, 0, 2, 3});
  const GainTestNode alone(2, "alone", {0, 0, 0, 0});
  EventBufferTable table;
  table.AddNode(fed, graph);
  table.AddNode(alone, graph);

  EXPECT_EQ(table.Get(1).inputEvents.capacity(), 450u);
  ASSERT_EQ(table.Get(1).outputEvents.size(), 3u);
  for (const std::vector<Event>& port : table.Get(1).outputEvents) EXPECT_GE(port.capacity(), 150u);
  EXPECT_EQ(table.Get(2).inputEvents.capacity(), 150u);
  EXPECT_TRUE(table.Get(2).outputEvents.empty());
}

TEST(EventBufferTableTest, PushingBeyondTheReserveWarnsOnceAndStillStores) {
  FakeGraph graph;
  graph.connections[1] = 2;
  EventBufferTable table;
  table.AddNode(GainTestNode(1, "fed"), graph);
  const velmor::testing::LogCapture capture;
  for (int i = 0; i < 451; ++i) ASSERT_TRUE(table.Push(Stop(false), 1));
  EXPECT_EQ(table.Get(1).inputEvents.size(), 451u);
  EXPECT_EQ(capture.Messages(logging::channel::Audio, logging::Severity::Warning),
            std::vector<std::string>{"Event buffer is full so it will be reallocated on the audio thread! This should "
                                     "never happen; reconsider the buffer maximum capacity or stop flooding it."});
}

TEST(EventBufferTableTest, RefusesUnknownNodesAndDeliversToSubscribersInOrder) {
  FakeGraph graph;
  EventBufferTable table;
  table.AddNode(GainTestNode(1), graph);
  table.AddNode(GainTestNode(2), graph);
  EXPECT_FALSE(table.Push(Stop(false), 3));
  EXPECT_FALSE(table.HasNode(3));
  EXPECT_TRUE(table.Get(3).inputEvents.empty());

  table.PushToSubscribers(Event(TransportEvent{}));  // no subscribers: nothing
  table.Subscribe(kEventType<TransportEvent>, 2);
  table.Subscribe(kEventType<TransportEvent>, 3);  // no set: gets nothing
  table.Subscribe(kEventType<TransportEvent>, 1);
  Event transport(TransportEvent{.playing = true, .tempo = 120.0});
  transport.frameOffset = 5;
  table.PushToSubscribers(transport);
  for (const std::uint32_t id : {1u, 2u}) {
    ASSERT_EQ(table.Get(id).inputEvents.size(), 1u);
    EXPECT_EQ(table.Get(id).inputEvents[0].frameOffset, 5u);
    EXPECT_TRUE(table.Get(id).inputEvents[0].GetIf<TransportEvent>()->playing);
  }
  EXPECT_TRUE(table.Get(3).inputEvents.empty());
}

TEST(EventBufferTableTest, AddingAKnownNodeKeepsItsSetAndClearingKeepsSubscribers) {
  FakeGraph graph;
  EventBufferTable table;
  table.AddNode(GainTestNode(1), graph);
  table.AddNode(GainTestNode(2), graph);
  table.Subscribe(kEventType<StopAllEvent>, 1);
  table.PushToSubscribers(Stop(true));
  graph.connections[1] = 5;
  table.AddNode(GainTestNode(1), graph);
  EXPECT_EQ(table.Get(1).inputEvents.size(), 1u);
  EXPECT_EQ(table.Get(1).inputEvents.capacity(), 150u);

  std::vector<std::uint32_t> visited;
  table.ForEach([&visited](std::uint32_t id, EventBufferSet&) { visited.push_back(id); });
  std::sort(visited.begin(), visited.end());
  EXPECT_EQ(visited, (std::vector<std::uint32_t>{1, 2}));

  table.Clear();
  EXPECT_FALSE(table.HasNode(1));
  table.AddNode(GainTestNode(1), graph);
  table.PushToSubscribers(Stop(true));
  EXPECT_EQ(table.Get(1).inputEvents.size(), 1u);
}

}  // namespace
}  // namespace velmor::audio
