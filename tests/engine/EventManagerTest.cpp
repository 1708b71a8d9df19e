#include <gtest/gtest.h>

#include <vector>

#include "engine/EventManager.h"
#include "velmor/audio/AudioEvents.h"
#include "velmor/audio/AudioGraph.h"
#include "../core/velmor/audio/TestNode.h"

namespace velmor::tidewheel::engine {
namespace {

constexpr std::uint32_t kFrames = 64;
constexpr double kRate = 48000.0;
constexpr std::uint32_t kNode = 5;

class EventManagerTest : public ::testing::Test {
 protected:
  EventManagerTest() : node(kNode) { graph.AddNode(std::shared_ptr<audio::Node>(&node, [](audio::Node*) {})); }

  std::unique_ptr<EventManager> Make(std::uint32_t frames = kFrames) {
    auto manager = std::make_unique<EventManager>(frames, kRate);
    manager->RegisterNode(node, graph);
    return manager;
  }
  // A note stamped with the steady clock this many frames before the manager's block start.
  static audio::Event Stamped(const EventManager& manager, double framesBefore) {
    audio::Event event(audio::NoteOnEvent{});
    event.timeBase = audio::EventTimeBase::HOST_CLOCK;
    event.time = manager.BlockStartTime() - framesBefore / kRate;
    return event;
  }
  static std::vector<std::uint64_t> Frames(const audio::EventBufferTable& table) {
    std::vector<std::uint64_t> frames;
    for (const audio::Event& event : table.Get(kNode).inputEvents) frames.push_back(event.frameOffset);
    return frames;
  }

  audio::testing::GainTestNode node;
  audio::Graph graph;
};

TEST_F(EventManagerTest, ClockStampedEventsLandInTheBlockTheirTimeGives) {
  struct Case {
    const char* name;
    double framesBefore;
    std::vector<std::uint64_t> current;
    std::size_t next;
    std::int32_t late;
    double lateness;
  };
  const std::vector<Case> cases{
      {"stamped one block earlier lands at 0", kFrames, {0}, 0, 0, 0.0},
      {"stamped during the previous block keeps its place", kFrames - 5, {5}, 0, 0, 0.0},
      {"stamped at the block start waits one block", 0, {}, 1, 0, 0.0},
      {"10 frames late lands at 0, counted", kFrames + 10, {0}, 0, 1, 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto manager = Make();
    manager->ScheduleEvent(Stamped(*manager, c.framesBefore), kNode);
    EXPECT_EQ(Frames(manager->Current()), c.current);
    EXPECT_EQ(manager->Next().Get(kNode).inputEvents.size(), c.next);
    EXPECT_EQ(manager->Metrics().lateEventCount, c.late);
    EXPECT_DOUBLE_EQ(manager->Metrics().meanLateness, c.lateness);
  }
}

TEST_F(EventManagerTest, ALateEventShiftsTheLaterOnesOfItsBlockAndUnstampedOnesKeepTheirFrame) {
  auto manager = Make();
  const audio::Event late = Stamped(*manager, kFrames + 10);
  const audio::Event after = Stamped(*manager, kFrames - 5);
  audio::Event unstamped(audio::StopAllEvent{});
  unstamped.frameOffset = 7;
  manager->ScheduleEvent(late, kNode);
  manager->ScheduleEvent(after, kNode);
  manager->ScheduleEvent(unstamped, kNode);
  EXPECT_EQ(Frames(manager->Current()), (std::vector<std::uint64_t>{0, 15, 7}));
  EXPECT_FALSE(manager->HasTrackedNotes(kNode));

  manager->BeginBlock();
  EXPECT_TRUE(manager->Current().Get(kNode).inputEvents.empty());
  EXPECT_EQ(manager->FramePosition(), -static_cast<std::int32_t>(kFrames));
}

TEST_F(EventManagerTest, ANewManagerTakesOverQueuedEventsAndLateness) {
  auto old = Make();
  audio::NoteOnEvent tracked;
  tracked.noteId = 1;
  tracked.chordId = 2;
  old->ScheduleEvent(audio::Event(tracked), kNode);
  old->ScheduleEvent(Stamped(*old, 0), kNode);
  old->ScheduleEvent(Stamped(*old, kFrames + 4), kNode);
  EXPECT_TRUE(old->HasTrackedNotes(kNode));

  for (const std::uint32_t frames : {kFrames, 2 * kFrames}) {
    SCOPED_TRACE(frames);
    auto replacement = Make(frames);
    replacement->ScheduleEvent(Stamped(*replacement, frames + 2), kNode);
    replacement->TakeOverEvents(*old);
    EXPECT_EQ(replacement->Current().Get(kNode).inputEvents.size(), 2u);
    EXPECT_EQ(replacement->Next().Get(kNode).inputEvents.size(), 1u);
    EXPECT_TRUE(replacement->HasTrackedNotes(kNode));
    EXPECT_EQ(replacement->Metrics().lateEventCount, 2);
    EXPECT_DOUBLE_EQ(replacement->Metrics().meanLateness, 4.0);
    // Only a manager of the same format keeps the old block timing.
    EXPECT_EQ(replacement->FramePosition() == old->FramePosition(), frames == kFrames);
  }
}

}  // namespace
}  // namespace velmor::tidewheel::engine
