#include "velmor/data/DataConnection.h"

#include <gtest/gtest.h>

#include "DataTestSupport.h"

namespace velmor::data {
namespace {

using testing::MakeGroup;

class Track : public DataGroup {
 public:
  Track() : DataGroup("track", "a track", ALLOW_ANY_CHILDREN) {}
};

// Follows the tracks of a group and the clips inserted into each of them.
class TrackObserver : public DataConnection {
 public:
  void Observe(DataGroup& group, RemovalTiming timing) {
    ObserveChildren<Track>(group, [this](Track& track, bool present) {
      events.push_back((present ? "+" : "-") + std::to_string(track.GetId()));
      if (present) {
        KeepHandle(track, track.AddChildInsertedCallback([this](DataGroup&, unsigned) { ++clips; }, &GetCallerId()));
      }
    }, timing);
  }
  void Disconnect() override { ReleaseAllHandles(); }
  void Keep(const Data& object, CallbackHandleList<>& list) { KeepHandle(object, list.Add(this, [] {})); }
  void Keep(CallbackHandleList<>& list) { KeepHandle(list.Add(this, [] {})); }

  std::vector<std::string> events;
  int clips = 0;
};

TEST(DataConnectionTest, ObservesChildrenOfItsTypeAndDropsTheirHandlesWhenTheyGo) {
  auto group = MakeGroup("arrangement");
  auto* existing = static_cast<Track*>(group->AddChild(std::make_unique<Track>()));
  group->AddChild(MakeGroup("scene"));
  TrackObserver observer;
  observer.Observe(*group, DataConnection::RemovalTiming::AfterRemoval);
  EXPECT_EQ(observer.events, std::vector<std::string>{"+" + std::to_string(existing->GetId())});
  existing->AddChild(MakeGroup("clip"));
  EXPECT_EQ(observer.clips, 1);

  // Changes the connection makes itself are not reported to it.
  group->AddChildFromCaller(std::make_unique<Track>(), &observer.GetCallerId());
  EXPECT_EQ(observer.events.size(), 1u);

  const std::string id = std::to_string(existing->GetId());
  group->RemoveChild(existing, nullptr);  // its handles were filed under it and are gone
  EXPECT_EQ(observer.events.back(), "-" + id);
  observer.Disconnect();
  group.reset();  // no subscription is left in the dying group's lists
}

TEST(DataConnectionTest, BeforeRemovalTimingHearsWhileTheChildIsStillThere) {
  auto group = MakeGroup("arrangement");
  auto* track = group->AddChild(std::make_unique<Track>());
  TrackObserver observer;
  int indexWhenTold = -2;
  observer.Observe(*group, DataConnection::RemovalTiming::BeforeRemoval);
  auto handle = group->AddChildAboutToBeRemovedCallback(
      [&](DataGroup& child, unsigned) { indexWhenTold = group->GetChildIndex(child); }, nullptr);
  group->RemoveChild(track, nullptr);
  EXPECT_EQ(indexWhenTold, 0);
  EXPECT_EQ(observer.events.size(), 2u);
  handle.reset();
  observer.Disconnect();
}

TEST(DataConnectionTest, DyingListsHaveExactlyTheNamedHandleRemoved) {
  TrackObserver observer;
  auto first = MakeGroup("first");
  auto second = MakeGroup("second");
  auto list = std::make_unique<CallbackHandleList<>>();
  auto other = std::make_unique<CallbackHandleList<>>();
  observer.Keep(*first, *list);
  observer.Keep(*second, *list);
  observer.Keep(*second, *other);
  observer.Keep(*other);
  list.reset();  // asks the observer to drop both of its handles, one at a time
  EXPECT_EQ(other->Size(), 2u);
  other.reset();
  observer.RemoveCallbackHandle(nullptr);  // one it does not hold: nothing
}

}  // namespace
}  // namespace velmor::data
