#include "velmor/data/DataGroup.h"

#include <gtest/gtest.h>

#include <functional>

#include "DataTestSupport.h"
#include "velmor/data/BatchCount.h"
#include "support/LogCapture.h"

namespace velmor::data {
namespace {

using logging::Severity;
namespace channel = logging::channel;
using testing::MakeGroup;
using testing::TimedGroup;
using velmor::testing::ErrorHookRecorder;
using velmor::testing::LogCapture;
using Cardinality = DataGroup::Cardinality;
using Handle = std::unique_ptr<CallbackHandleBase>;

TEST(DataGroupTest, OrderNumbersFollowInsertionAndGlobalOrderMergesTheKeys) {
  auto parent = MakeGroup("parent");
  DataGroup* a = parent->AddChild(MakeGroup("track"));
  DataGroup* b = parent->AddChild(MakeGroup("scene"));
  DataGroup* c = parent->AddChild(MakeGroup("track"));
  // Inserted at index 1 of "track": takes c's place in the global order, just before it.
  parent->InsertChild(MakeGroup("track"), 1, std::nullopt, nullptr);
  DataGroup* d = parent->GetChild("track", 1);
  EXPECT_EQ(parent->GetChildren("track"), (std::vector<DataGroup*>{a, d, c}));
  EXPECT_EQ(parent->GetAllChildren(), (std::vector<DataGroup*>{a, b, d, c}));
  std::vector<unsigned> indexes;
  parent->ForEachChild([&](const DataGroup&, unsigned index) { indexes.push_back(index); });
  EXPECT_EQ(indexes, (std::vector<unsigned>{0, 0, 1, 2}));
  EXPECT_EQ(parent->GetChildIndex(*c), 2);
  EXPECT_EQ(parent->GetChildIndex(*MakeGroup("track")), -1);
  EXPECT_EQ(parent->GetChild("track", 3), nullptr);
  EXPECT_EQ(parent->GetChild("track", -1), nullptr);
  EXPECT_EQ(parent->GetChild("never", 0), nullptr);
  EXPECT_TRUE(parent->GetChildren("never").empty());
  EXPECT_EQ(parent->GetInsertionIndex(*MakeGroup("never")), 0u);
}

TEST(DataGroupTest, InsertionOutsideTheListIsRefused) {
  auto parent = MakeGroup("parent");
  parent->AddChild(MakeGroup("track"));
  parent->AddChild(MakeGroup("track"));
  LogCapture log;
  ErrorHookRecorder hook;
  parent->InsertChild(MakeGroup("track"), 3, std::nullopt, nullptr);
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error, "You can only insert a child group inside the list of child groups."));
  EXPECT_EQ(hook.Calls(), 1);
  parent->InsertChild(MakeGroup("track"), 2, std::nullopt, nullptr);
  EXPECT_EQ(parent->GetChildren("track").size(), 3u);
}

TEST(DataGroupTest, ChildTypeTablesDecideWhatIsAdmitted) {
  auto typed = MakeGroup("application", {{"project", Cardinality::One}, {"deck", Cardinality::Many}});
  LogCapture log;
  ErrorHookRecorder hook;
  DataGroup* project = typed->AddChild(MakeGroup("project"));
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(typed->AddChild(MakeGroup("project")), nullptr);
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error,
                           "DataGroup has one to one relationship with the child type you're trying to add: `project`, "
                           "but you have one child of that type already! Parent type is `application`"));
  EXPECT_EQ(typed->AddChild(MakeGroup("clip")), nullptr);
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error,
                           "A group of type 'clip' will never be added to a group of type 'application'"));
  EXPECT_NE(typed->AddChild(MakeGroup("deck")), nullptr);
  EXPECT_NE(typed->AddChild(MakeGroup("deck")), nullptr);
  typed->RemoveChild(project, nullptr);
  EXPECT_NE(typed->AddChild(MakeGroup("project")), nullptr);
  EXPECT_EQ(hook.Calls(), 2);

  auto closed = MakeGroup("closed", ALLOW_NO_CHILDREN);
  log.Clear();
  EXPECT_EQ(closed->AddChild(MakeGroup("any")), nullptr);
  EXPECT_TRUE(log.Lines().empty());
}

TEST(DataGroupTest, SortedChildrenKeepTheirOrderAndMoveWithTheirSortValue) {
  auto sequence = MakeGroup("curve");
  auto* first = static_cast<TimedGroup*>(sequence->AddChild(std::make_unique<TimedGroup>(1.0)));
  auto* late = static_cast<TimedGroup*>(sequence->AddChild(std::make_unique<TimedGroup>(5.0)));
  auto* equal = static_cast<TimedGroup*>(sequence->AddChild(std::make_unique<TimedGroup>(1.0)));
  EXPECT_EQ(sequence->GetChildren("keyFrame"), (std::vector<DataGroup*>{first, equal, late}));
  EXPECT_TRUE(first->Time().IsSortKey());
  int inserted = 0;
  Handle handle = sequence->AddChildInsertedCallback([&](DataGroup&, unsigned) { ++inserted; }, nullptr);
  inserted = 0;
  first->Time().Set(9.0);
  EXPECT_EQ(sequence->GetChildren("keyFrame"), (std::vector<DataGroup*>{equal, late, first}));
  EXPECT_EQ(sequence->GetChildIndex(*first), 2);
  EXPECT_EQ(inserted, 0);
}

TEST(DataGroupTest, CallbacksSkipTheirOwnCallerAndReplayPresentChildren) {
  auto parent = MakeGroup("parent");
  parent->AddChild(MakeGroup("a"));
  parent->AddChild(MakeGroup("b"));
  CallerID mine;
  CallerID other;
  std::vector<std::string> heard;
  Handle inserted = parent->AddChildInsertedCallback(
      [&](DataGroup& child, unsigned index) { heard.push_back("+" + child.GetName() + std::to_string(index)); }, &mine);
  EXPECT_EQ(heard, (std::vector<std::string>{"+a0", "+b0"}));
  Handle removed = parent->AddChildRemovedCallback(
      [&](DataGroup& child, unsigned index) { heard.push_back("-" + child.GetName() + std::to_string(index)); }, &mine);
  heard.clear();
  parent->AddChildFromCaller(MakeGroup("c"), &mine);
  parent->AddChildFromCaller(MakeGroup("c"), &other);
  parent->RemoveChild(parent->GetChild("c", 0), &mine);
  parent->RemoveChild(parent->GetChild("c", 0), nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"+c1", "-c0"}));
}

TEST(DataGroupTest, RemovingAChildBeingInsertedFromItsCallbackIsRefused) {
  auto parent = MakeGroup("parent");
  LogCapture log;
  Handle handle = parent->AddChildInsertedCallback([&](DataGroup& child, unsigned) { parent->RemoveChild(&child, nullptr); },
                                                   nullptr);
  DataGroup* child = parent->AddChild(MakeGroup("track"));
  EXPECT_NE(child, nullptr);
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error,
                           "You're trying to remove `track` from `parent` within its own add/remove callbacks, the "
                           "removal will not proceed"));
}

TEST(DataGroupTest, InsertedCallbackReplaySkipsChildrenRemovedMeanwhile) {
  auto parent = MakeGroup("parent");
  DataGroup* first = parent->AddChild(MakeGroup("track"));
  DataGroup* second = parent->AddChild(MakeGroup("track"));
  parent->AddChild(MakeGroup("scene"));
  std::vector<std::string> heard;
  Handle handle = parent->AddChildInsertedCallback(
      [&](DataGroup& child, unsigned index) {
        heard.push_back(child.GetName() + std::to_string(index));
        if (&child == first) parent->RemoveChild(second, nullptr);
      },
      nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"track0", "scene0"}));
}

TEST(DataGroupTest, ChildIndexesFollowEveryChangeOfTheLists) {
  auto parent = MakeGroup("parent");
  std::vector<DataGroup*> tracks;
  for (int i = 0; i < 4; ++i) tracks.push_back(parent->AddChild(MakeGroup("track")));
  DataGroup* front = parent->InsertChild(MakeGroup("track"), 0, std::nullopt, nullptr);
  ASSERT_NE(front, nullptr);
  EXPECT_TRUE(parent->RemoveChild(tracks[1], nullptr));
  const auto stranger = MakeGroup("track");
  EXPECT_FALSE(parent->RemoveChild(stranger.get(), nullptr));
  const std::vector<DataGroup*> expected{front, tracks[0], tracks[2], tracks[3]};
  EXPECT_EQ(parent->GetChildren("track"), expected);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(parent->GetChildIndex(*expected[i]), static_cast<int>(i));
  EXPECT_EQ(tracks[3]->GetEndpointString(), "parent.track[3]");

  // Children moved into another group by a replacement are found there only.
  auto other = MakeGroup("parent");
  ASSERT_TRUE(other->ReplaceContent(*parent, nullptr));
  EXPECT_EQ(parent->GetChildIndex(*tracks[2]), -1);
  EXPECT_EQ(other->GetChildIndex(*tracks[2]), 2);
}

TEST(DataGroupTest, RemoveAllChildrenAlsoTakesChildrenItsCallbacksInsert) {
  auto parent = MakeGroup("parent");
  parent->AddChild(MakeGroup("track"));
  parent->AddChild(MakeGroup("scene"));
  parent->AddChild(MakeGroup("track"));
  std::vector<std::string> heard;
  bool inserted = false;
  Handle removed = parent->AddChildRemovedCallback(
      [&](DataGroup& child, unsigned index) {
        heard.push_back(child.GetName() + std::to_string(index));
        if (!inserted) {
          inserted = true;
          parent->AddChild(MakeGroup("clip"));  // the latest of all now
        }
      },
      nullptr);
  parent->RemoveAllChildren(nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"track1", "clip0", "scene0", "track0"}));
  EXPECT_TRUE(parent->GetAllChildren().empty());
}

TEST(DataGroupTest, RemovalRunsItsSequenceDeepestAndLatestFirst) {
  auto root = MakeGroup("root");
  DataGroup* deck = root->AddChild(MakeGroup("deck"));
  deck->AddChild(MakeGroup("slot"));
  deck->AddChild(MakeGroup("pad"));
  deck->AddChild(MakeGroup("slot"));
  std::vector<std::string> heard;
  const auto note = [&heard](const std::string& what) {
    return [&heard, what](DataGroup& child, unsigned index) {
      heard.push_back(what + child.GetName() + std::to_string(index));
    };
  };
  Handle deckRemoved = deck->AddChildRemovedCallback(note("-"), nullptr);
  Handle rootAbout = root->AddChildAboutToBeRemovedCallback(
      [&](DataGroup& child, unsigned index) {
        note("?")(child, index);
        deckRemoved.reset();  // observers drop their subscriptions before the group dies
      },
      nullptr);
  Handle rootRemoved = root->AddChildRemovedCallback(note("-"), nullptr);
  bool byId = false;
  Handle deckGone = root->AddChildRemovedByIdCallback(deck->GetId(), [&] {
    byId = true;
    EXPECT_EQ(root->GetChild("deck", 0), nullptr);
  }, nullptr);
  deckGone.reset();  // dropped before the call: nothing left to run
  Handle deckGoneAgain = root->AddChildRemovedByIdCallback(deck->GetId(), [&] {
    byId = true;
    deckGoneAgain.reset();
  }, nullptr);
  root->RemoveChild(deck, nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"-slot1", "-pad0", "-slot0", "?deck0", "-deck0"}));
  EXPECT_TRUE(byId);
  EXPECT_TRUE(root->GetAllChildren().empty());
  root->RemoveChild(root.get(), nullptr);  // not a child: nothing happens
}

TEST(DataGroupTest, EndpointsCarryIndexesWhereKeysRepeat) {
  testing::CoreDataGroup core;
  DataGroup* application = core.AddChild(MakeGroup("application", {{"project", Cardinality::One}}));
  DataGroup* project = application->AddChild(MakeGroup("project", {{"deck", Cardinality::Many}}));
  project->AddChild(MakeGroup("deck"));
  DataGroup* deck = project->AddChild(MakeGroup("deck", ALLOW_ANY_CHILDREN));
  DataGroup* slot = deck->AddChild(MakeGroup("slot"));
  slot->RegisterValue(std::make_unique<testing::TestValue>("Gain"));
  EXPECT_EQ(slot->GetEndpointString(), "core.application.project.deck[1].slot[0]");
  EXPECT_EQ(slot->GetEndpoint(&core), std::optional<std::string>("application.project.deck[1].slot[0]"));
  EXPECT_EQ(slot->GetEndpoint(slot), std::nullopt);
  EXPECT_EQ(core.FindByEndpoint("application.project.deck[1].slot[0].Gain"), slot->GetValue("Gain"));
  EXPECT_EQ(core.FindByEndpoint("application[0].project.deck[ 1].slot"), slot);
  EXPECT_EQ(core.FindByEndpoint("application.project.deck[1]x.slot"), slot);
  EXPECT_EQ(core.FindByEndpoint("application.project.deck"), project->GetChild("deck", 0));
  LogCapture log;
  for (const char* nothing : {"application.project.deck[]", "application.project.deck[-1]", "application.nothing"}) {
    EXPECT_EQ(core.FindByEndpoint(nothing), nullptr) << nothing;
  }
  EXPECT_TRUE(log.Lines().empty());
  for (const char* bad : {"", ".application", "application.", "application..project"}) {
    EXPECT_EQ(core.FindByEndpoint(bad), nullptr) << bad;
    EXPECT_TRUE(log.Contains(channel::Data, Severity::Error,
                             std::string("Endpoint format may contain only non-empty path segments.  Bad endpoint: ") + bad));
  }
}

TEST(DataGroupTest, ValueWinsOverAChildOfTheSameName) {
  auto group = MakeGroup("group");
  group->RegisterValue(std::make_unique<testing::TestValue>("Mix"));
  group->RegisterValue(std::make_unique<testing::TestValue>("Mix"));
  group->AddChild(MakeGroup("Mix"));
  EXPECT_EQ(group->GetValues().size(), 2u);
  EXPECT_EQ(group->FindByEndpoint("Mix"), group->GetValues()[0].get());
  EXPECT_EQ(group->GetValue("Mix"), group->GetValues()[0].get());
}

class Transport : public DataGroup::ControllerInterface {};
class Deleter : public DataGroup::ControllerInterface {};

TEST(DataGroupTest, ControllerInterfacesAreFoundByTypeAndRemovedOnlyByTheirImplementer) {
  auto group = MakeGroup("arrangement");
  Transport first;
  Transport second;
  EXPECT_EQ(group->GetControllerInterface<Transport>(), nullptr);
  group->SetControllerInterface<Transport>(&first);
  group->SetControllerInterface<Transport>(&second);
  EXPECT_EQ(group->GetControllerInterface<Transport>(), &second);
  EXPECT_EQ(group->GetControllerInterface<Deleter>(), nullptr);
  group->RemoveControllerInterface<Transport>(&first);
  EXPECT_EQ(group->GetControllerInterface<Transport>(), &second);
  group->RemoveControllerInterface<Transport>(&second);
  EXPECT_EQ(group->GetControllerInterface<Transport>(), nullptr);
}

TEST(DataGroupTest, BaseGroupHasNoReferenceResolution) {
  auto group = MakeGroup("connection");
  LogCapture log;
  EXPECT_EQ(group->ResolveIdReference("From", "in"), Id());
  EXPECT_TRUE(log.Contains(channel::Data, Severity::Error,
                           "The data group type connection does not have custom reference resolution for Ids"));
}

// A tree in a registry with serialiser, factory and undo list.
class TreeGroupFixture : public ::testing::Test {
 protected:
  TreeGroupFixture() : actions(tree.EnableUndo()) {
    tree.AttachSerialization();
    tree.registry.SetChangeMessagesWanted(true);
    application = tree.core->AddChild(MakeGroup("application", {{"track", Cardinality::Many}}));
    tree.TakeOutgoing();
    actions.Clear();
  }

  testing::TreeFixture tree;
  ActionList& actions;
  DataGroup* application = nullptr;
};

TEST_F(TreeGroupFixture, InsertionIsRegisteredAnnouncedAndRecorded) {
  auto track = MakeGroup("track");
  track->AddChild(MakeGroup("clip"));
  DataGroup* inserted = application->AddChild(std::move(track));
  ASSERT_NE(inserted, nullptr);
  EXPECT_EQ(tree.registry.Find(inserted->GetChild("clip", 0)->GetId()), inserted->GetChild("clip", 0));
  EXPECT_EQ(inserted->GetChild("clip", 0)->GetSerializer(), &tree.serialization);
  const std::string app = std::to_string(application->GetId());
  const std::string data = "{\\\"track\\\":" + std::to_string(inserted->GetId()) + "}";
  EXPECT_EQ(tree.TakeOutgoing(),
            std::vector<std::string>{R"({"id":)" + app + R"(,"object_type":"application","name":"DidInsertChildGroup",)"
                                     R"("parameters":{"index":0,"data":")" + data + R"("}})"});
  EXPECT_EQ(actions.ToJson(), R"([{"title":"track","changes":[{"id":)" + app +
                                  R"(,"object_type":"application","name":"InsertChildGroup",)"
                                  R"("parameters":{"index":0,"order":0,"data":")" + data + R"("}}]}])");
  // The undo command removes the track at its index.
  actions.Undo();
  EXPECT_TRUE(application->GetChildren("track").empty());
}

TEST_F(TreeGroupFixture, RemovalIsRecordedAnnouncedAndUnregisters) {
  DataGroup* first = application->AddChild(MakeGroup("track"));
  DataGroup* second = application->AddChild(MakeGroup("track"));
  DataGroup* third = application->AddChild(MakeGroup("track"));
  const std::int32_t secondId = second->GetId();
  tree.TakeOutgoing();
  actions.Clear();
  application->RemoveChild(second, nullptr);
  EXPECT_EQ(tree.registry.Find(secondId), nullptr);
  const std::string app = std::to_string(application->GetId());
  EXPECT_EQ(tree.TakeOutgoing(), std::vector<std::string>{R"({"id":)" + app +
                                                          R"(,"object_type":"application","name":"DidRemoveChildGroup",)"
                                                          R"("parameters":{"id":)" + std::to_string(secondId) + "}}"});
  EXPECT_EQ(actions.ToJson(), R"([{"title":"track","changes":[{"id":)" + app +
                                  R"(,"object_type":"application","name":"RemoveChildGroup",)"
                                  R"("parameters":{"index":1,"type":"track"}}]}])");
  EXPECT_EQ(application->GetChildren("track"), (std::vector<DataGroup*>{first, third}));
  // Undo reinserts a track at the old index with the old order number: between the two.
  actions.Undo();
  const auto tracks = application->GetAllChildren();
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_EQ(tracks[0], first);
  EXPECT_EQ(tracks[2], third);
  EXPECT_EQ(application->GetChildIndex(*tracks[1]), 1);
}

TEST_F(TreeGroupFixture, NothingIsRecordedWhileSuspendedOrWithoutSerializer) {
  {
    const ActionList::ScopedSuspend suspend(&actions);
    application->AddChild(MakeGroup("track"));
  }
  EXPECT_EQ(actions.GetHistorySize(), 0u);
  EXPECT_EQ(tree.TakeOutgoing().size(), 1u);  // still announced
  auto loose = MakeGroup("loose");
  DataRegistry scratch("LoadProjectRegistry");
  loose->SetRegistry(&scratch);
  loose->AddChild(MakeGroup("track"));
  EXPECT_EQ(actions.GetHistorySize(), 0u);
  loose.reset();
}

TEST_F(TreeGroupFixture, RemoveAllChildrenEmptiesEveryListLatestFirst) {
  application->AddChild(MakeGroup("track"));
  application->AddChild(MakeGroup("track"));
  application->RemoveAllChildren(nullptr);
  EXPECT_TRUE(application->GetAllChildren().empty());
  EXPECT_EQ(tree.TakeOutgoing().size(), 4u);
  // Removing a child from inside its own removal stops instead of looping.
  application->AddChild(MakeGroup("track"));
  LogCapture log;
  Handle handle = application->AddChildAboutToBeRemovedCallback(
      [this](DataGroup&, unsigned) { application->RemoveAllChildren(nullptr); }, nullptr);
  application->RemoveChild(application->GetChild("track", 0), nullptr);
  EXPECT_TRUE(application->GetAllChildren().empty());
  EXPECT_FALSE(log.Messages(channel::Data, Severity::Error).empty());
}

// Where the callback sits that removes the track from the tree.
enum class Doom { Inserted, AboutToBeRemoved, Removed, RemovedById, OwnBatch, ChildBatch };

class DoomedTrackTest;

struct DoomCase {
  const char* name;
  Doom doom;
  std::function<void(DoomedTrackTest&)> operation;
};

// core > application > track > two notes, in a registry with undo and change messages. Once
// armed, a callback of the track (or of its first note's batch counter) drops every handle and
// removes the track from the application: the operation of the track that called it out must then
// touch nothing of the track. Run under the address sanitiser, any such touch shows.
class DoomedTrackTest : public TreeGroupFixture, public ::testing::WithParamInterface<DoomCase> {
 public:
  DoomedTrackTest() {
    track = application->AddChild(MakeGroup("track"));
    trackBatch = track->AddValue<BatchCount>("Batch", BatchCount(), "", false, true);
    note = track->AddChild(MakeGroup("note"));
    noteBatch = note->AddValue<BatchCount>("Batch", BatchCount(), "", false, true);
    track->AddChild(MakeGroup("note"));
    Subscribe(GetParam().doom);
    armed = true;
  }

  void RemoveTrack() {
    if (!armed || calls++ != 0) return;
    handles.clear();
    application->RemoveChild(track, nullptr);
  }

  void Subscribe(Doom doom) {
    const auto child = [this](DataGroup&, unsigned) { RemoveTrack(); };
    const auto counter = [this](const BatchCount&) { RemoveTrack(); };
    switch (doom) {
      case Doom::Inserted: handles.push_back(track->AddChildInsertedCallback(child, nullptr)); break;
      case Doom::AboutToBeRemoved: handles.push_back(track->AddChildAboutToBeRemovedCallback(child, nullptr)); break;
      case Doom::Removed: handles.push_back(track->AddChildRemovedCallback(child, nullptr)); break;
      case Doom::RemovedById:
        handles.push_back(track->AddChildRemovedByIdCallback(note->GetId(), [this] { RemoveTrack(); }, nullptr));
        break;
      case Doom::OwnBatch: handles.push_back(trackBatch->GetTypedCallbacks().Add(counter, nullptr)); break;
      case Doom::ChildBatch: handles.push_back(noteBatch->GetTypedCallbacks().Add(counter, nullptr)); break;
    }
  }

  CommandResponse Run(const std::string& name, const std::string& parameters) {
    return track->ProcessCommand(
        DataCommand(R"({"id":)" + std::to_string(track->GetId()) + R"(,"name":")" + name + R"(","parameters":)" +
                    parameters + "}"),
        caller);
  }

  DataGroup* track = nullptr;
  DataGroup* note = nullptr;
  DataValue<BatchCount>* trackBatch = nullptr;
  DataValue<BatchCount>* noteBatch = nullptr;
  std::vector<Handle> handles;
  bool armed = false;
  int calls = 0;
  CallerID caller;
};

TEST_P(DoomedTrackTest, OperationEndsOnceACallbackRemovedTheTrack) {
  GetParam().operation(*this);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(application->GetAllChildren().empty());
}

const auto kAddChild = [](DoomedTrackTest& test) { EXPECT_EQ(test.track->AddChild(MakeGroup("note")), nullptr); };
const auto kInsertChildGroup = [](DoomedTrackTest& test) {
  EXPECT_EQ(test.Run("InsertChildGroup", R"({"data":"{\"note\":{}}"})").type, CommandResponse::SUCCESS);
};
const auto kRemoveChild = [](DoomedTrackTest& test) { EXPECT_TRUE(test.track->RemoveChild(test.note, nullptr)); };
const auto kRemoveAllChildren = [](DoomedTrackTest& test) { test.track->RemoveAllChildren(nullptr); };
const auto kReplaceContent = [](DoomedTrackTest& test) {
  const auto source = MakeGroup("track");
  EXPECT_TRUE(test.track->ReplaceContent(*source, nullptr));
};
const auto kRemoveChildGroup = [](DoomedTrackTest& test) {
  EXPECT_EQ(test.Run("RemoveChildGroup", R"({"index":0,"type":"note"})").type, CommandResponse::SUCCESS);
};
const auto kDidRequestAllData = [](DoomedTrackTest& test) {
  EXPECT_EQ(test.Run("DidRequestAllData", R"({"data":"{\"track\":{}}"})").type, CommandResponse::SUCCESS);
};

INSTANTIATE_TEST_SUITE_P(
    Callbacks, DoomedTrackTest,
    ::testing::Values(DoomCase{"InsertedAddChild", Doom::Inserted, kAddChild},
                      DoomCase{"InsertedInsertChildGroup", Doom::Inserted, kInsertChildGroup},
                      DoomCase{"AboutToBeRemovedRemoveChild", Doom::AboutToBeRemoved, kRemoveChild},
                      DoomCase{"AboutToBeRemovedRemoveAllChildren", Doom::AboutToBeRemoved, kRemoveAllChildren},
                      DoomCase{"AboutToBeRemovedRemoveChildGroup", Doom::AboutToBeRemoved, kRemoveChildGroup},
                      DoomCase{"RemovedRemoveChild", Doom::Removed, kRemoveChild},
                      DoomCase{"RemovedRemoveAllChildren", Doom::Removed, kRemoveAllChildren},
                      DoomCase{"RemovedReplaceContent", Doom::Removed, kReplaceContent},
                      DoomCase{"RemovedByIdRemoveChild", Doom::RemovedById, kRemoveChild},
                      DoomCase{"RemovedByIdDidRequestAllData", Doom::RemovedById, kDidRequestAllData},
                      DoomCase{"OwnBatchRemoveAllChildren", Doom::OwnBatch, kRemoveAllChildren},
                      DoomCase{"OwnBatchReplaceContent", Doom::OwnBatch, kReplaceContent},
                      DoomCase{"ChildBatchRemoveChild", Doom::ChildBatch, kRemoveChild}),
    [](const ::testing::TestParamInfo<DoomCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmor::data
