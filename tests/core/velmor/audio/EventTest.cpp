#include "velmor/audio/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "velmor/audio/AudioEvents.h"

namespace velmor::audio {
namespace {

// An audio-cache reference that owns an int; watch tells whether anyone still holds it.
std::shared_ptr<AudioCache> CacheReference(std::weak_ptr<int>& watch) {
  auto owner = std::make_shared<int>(0);
  watch = owner;
  return std::shared_ptr<AudioCache>(std::move(owner), nullptr);
}

TEST(EventTest, EachPayloadTypeHasItsOwnIdentity) {
  static_assert(kEventType<NoteOnEvent> != kEventType<NoteOffEvent>);
  static_assert(kEventType<SetParameterEvent> == kEventType<const SetParameterEvent&>);
  const Event note(NoteOnEvent{{.channel = 1, .note = 60, .velocity = 100}});
  EXPECT_EQ(note.Type(), kEventType<NoteOnEvent>);
  EXPECT_EQ(note.frameOffset, 0u);
  EXPECT_EQ(note.timeBase, EventTimeBase::NONE);
  EXPECT_EQ(note.time, 0.0);
  ASSERT_NE(note.GetIf<NoteOnEvent>(), nullptr);
  EXPECT_EQ(note.GetIf<NoteOnEvent>()->note, 60);
  EXPECT_EQ(note.GetIf<NoteOnEvent>()->chordId, -1);
  EXPECT_EQ(note.GetIf<NoteOffEvent>(), nullptr);
}

TEST(EventTest, CopiesOfPlainEventsCarryEveryField) {
  Event change(SetParameterEvent{.parameterId = 4, .value = 0.5, .sourceStamp = 9, .sourceId = 2, .tag = true});
  change.frameOffset = 17;
  change.timeBase = EventTimeBase::SECONDS;
  change.time = 1.25;
  Event target(StopAllEvent{.immediate = true});
  target = change;
  const Event copy(target);
  EXPECT_EQ(copy.frameOffset, 17u);
  EXPECT_EQ(copy.timeBase, EventTimeBase::SECONDS);
  EXPECT_EQ(copy.time, 1.25);
  ASSERT_NE(copy.GetIf<SetParameterEvent>(), nullptr);
  EXPECT_EQ(copy.GetIf<SetParameterEvent>()->sourceStamp, 9);
  EXPECT_TRUE(copy.GetIf<SetParameterEvent>()->tag);
  EXPECT_EQ(copy.GetIf<StopAllEvent>(), nullptr);
}

TEST(EventTest, SharedPayloadsAreReferencedOncePerCopyAndReleased) {
  std::weak_ptr<int> first;
  std::weak_ptr<int> second;
  {
    const Event a(SetAudioCacheEvent{CacheReference(first)});
    EXPECT_EQ(first.use_count(), 1);
    Event b(a);
    EXPECT_EQ(first.use_count(), 2);
    Event c(SetAudioCacheEvent{CacheReference(second)});
    c = a;  // releases its own reference, takes one on a's
    EXPECT_TRUE(second.expired());
    EXPECT_EQ(first.use_count(), 3);
    b = Event(PitchBendEvent{.value = 0.5});
    EXPECT_EQ(first.use_count(), 2);
  }
  EXPECT_TRUE(first.expired());
}

TEST(EventTest, AssigningAnEventToItselfKeepsItsPayload) {
  struct Owned {
    bool* destroyed;
    ~Owned() { *destroyed = true; }
  };
  bool destroyed = false;
  std::weak_ptr<Owned> watch;
  {
    auto owner = std::make_shared<Owned>(&destroyed);
    watch = owner;
    Event event(SetAudioCacheEvent{std::shared_ptr<AudioCache>(std::move(owner), nullptr)});
    const Event& alias = event;
    event = alias;
    EXPECT_FALSE(destroyed);  // its only reference was never let go
    EXPECT_EQ(watch.use_count(), 1);
  }
  EXPECT_TRUE(destroyed);
}

TEST(EventTest, TimeInTicksOnlyForEventsCountedInTicks) {
  for (const EventTimeBase base : {EventTimeBase::NONE, EventTimeBase::SECONDS, EventTimeBase::HOST_CLOCK}) {
    const velmor::testing::LogCapture capture;
    const velmor::testing::ErrorHookRecorder hook;
    Event event(StopAllEvent{});
    event.timeBase = base;
    event.time = 2.0;
    event.SetTimeInTicks(960.0);
    EXPECT_EQ(event.time, 2.0);
    EXPECT_EQ(capture.Messages(logging::channel::Audio, logging::Severity::Error),
              std::vector<std::string>{"The event must be created in ticks to be able to set it's time in ticks."});
    EXPECT_EQ(hook.Calls(), 1);
  }
  Event event(StopAllEvent{});
  event.timeBase = EventTimeBase::TICKS;
  event.SetTimeInTicks(960.0);
  EXPECT_EQ(event.time, 960.0);
}

}  // namespace
}  // namespace velmor::audio
