#include "velmor/data/ActionList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "DataTestSupport.h"
#include "support/LogCapture.h"

namespace velmor::data {
namespace {

using logging::Severity;
namespace channel = logging::channel;
using testing::MakeGroup;
using velmor::testing::ErrorHookRecorder;
using velmor::testing::LogCapture;
using Handle = std::unique_ptr<CallbackHandleBase>;

// What the application model publishes from the list: whether undo and redo are available and
// the titles of the next steps.
class ModelListener : public ActionList::Listener {
 public:
  void OnUndoBlocked(ActionList& list) override { Publish(list, "blocked"); }
  void OnUndoUnblocked(ActionList& list) override { Publish(list, "unblocked"); }
  void OnActionListChanged(ActionList& list) override { Publish(list, "changed"); }

  std::vector<std::string> events;
  bool undoAvailable = false;
  bool redoAvailable = false;
  std::string undoName;
  std::string redoName;

 private:
  void Publish(ActionList& list, const char* event) {
    events.emplace_back(event);
    const std::size_t before = list.GetUndoBlockCount() > 0 ? 0 : list.GetUndoableCount();
    undoAvailable = before > 0;
    redoAvailable = list.GetUndoBlockCount() == 0 && list.GetUndoableCount() != list.GetHistorySize();
    if (undoAvailable) undoName = list.GetActionTitle(before);
    if (redoAvailable) redoName = list.GetActionTitle(before + 1);
  }
};

// core > application > deck with int values, an undo list and the listener.
class ActionListFixture : public ::testing::Test {
 protected:
  ActionListFixture() : list(tree.EnableUndo()) {
    application = tree.core->AddChild(MakeGroup("application"));
    deck = application->AddChild(MakeGroup("deck", {}));
    a = application->AddValue<int>("A", 0, "", false, false);
    b = application->AddValue<int>("B", 0, "", false, false);
    gain = deck->AddValue<int>("Gain", 0, "", false, false);
    list.AddListener(&listener);
  }
  ~ActionListFixture() override { list.RemoveListener(&listener); }

  // One untitled action setting the value.
  void Step(DataValue<int>* value, int to) { value->Set(to, nullptr); }
  // A timed action setting the value, begun at the time with the merge key.
  void Timed(std::int64_t start, std::int32_t key, DataValue<int>* value, int to) {
    const int id = list.BeginAction(start, key, "Timed");
    value->Set(to, nullptr);
    list.EndAction(id);
  }

  testing::TreeFixture tree;
  ActionList& list;
  ModelListener listener;
  DataGroup* application = nullptr;
  DataGroup* deck = nullptr;
  DataValue<int>* a = nullptr;
  DataValue<int>* b = nullptr;
  DataValue<int>* gain = nullptr;
};

TEST_F(ActionListFixture, UndoRedoAndTheListenersView) {
  EXPECT_EQ(list.ToJson(), "[]");
  Step(a, 1);
  Step(b, 2);
  EXPECT_TRUE(listener.undoAvailable);
  EXPECT_FALSE(listener.redoAvailable);
  EXPECT_EQ(listener.undoName, "Change B");
  list.Undo();
  EXPECT_EQ(b->Get(), 0);
  EXPECT_TRUE(listener.redoAvailable);
  EXPECT_EQ(listener.redoName, "Change B");
  EXPECT_EQ(listener.undoName, "Change A");
  list.Undo();
  const std::size_t events = listener.events.size();
  list.Undo();  // nothing left: no change, no event
  EXPECT_EQ(a->Get(), 0);
  EXPECT_FALSE(listener.undoAvailable);
  EXPECT_EQ(listener.events.size(), events);
  list.Redo();
  EXPECT_EQ(a->Get(), 1);
  // A new action discards the remaining redo step.
  Step(a, 5);
  EXPECT_EQ(list.GetHistorySize(), 2u);
  EXPECT_FALSE(listener.redoAvailable);
  list.Redo();
  EXPECT_EQ(b->Get(), 0);
}

TEST_F(ActionListFixture, HistoryKeepsTheNewestHundred) {
  for (int i = 1; i <= 101; ++i) {
    const int id = list.BeginAction("step " + std::to_string(i));
    a->Set(i, nullptr);
    list.EndAction(id);
  }
  EXPECT_EQ(list.GetHistorySize(), 100u);
  EXPECT_EQ(list.GetActionTitle(1), "step 2");
  LogCapture log;
  ErrorHookRecorder hook;
  EXPECT_EQ(list.GetActionTitle(0), "");
  EXPECT_EQ(list.GetActionTitle(101), "");
  EXPECT_EQ(log.Messages(channel::Data, Severity::Error), (std::vector<std::string>(2, "Position out of bounds")));
  EXPECT_EQ(hook.Calls(), 2);
}

TEST_F(ActionListFixture, TimedActionsMergeWithinTheWindow) {
  Timed(1000, 7, a, 1);
  Timed(1750, 7, b, 2);  // 750 ms after the first ended: merges (the key decides)
  EXPECT_EQ(list.GetHistorySize(), 1u);
  Timed(2501, 7, a, 3);  // 751 ms: apart
  EXPECT_EQ(list.GetHistorySize(), 2u);
  // Without a key, only actions that touch the same data merge.
  Timed(3000, -1, b, 4);
  Timed(3100, -1, gain, 5);
  Timed(3200, -1, gain, 6);
  EXPECT_EQ(list.GetHistorySize(), 4u);
  list.Undo();
  EXPECT_EQ(gain->Get(), 0);
  list.Undo();
  EXPECT_EQ(b->Get(), 2);
  list.Undo();
  EXPECT_EQ(a->Get(), 1);
  EXPECT_EQ(b->Get(), 2);
  list.Undo();
  EXPECT_EQ(a->Get(), 0);
  EXPECT_EQ(b->Get(), 0);
  // Undone actions are no longer mergeable with what follows.
  list.Redo();
  Timed(1800, 7, a, 9);
  EXPECT_EQ(list.GetHistorySize(), 2u);
}

TEST_F(ActionListFixture, MouseActionsBlockUndoAndNeverMerge) {
  Step(a, 1);
  listener.events.clear();
  ASSERT_TRUE(list.StartMouseAction({deck->GetId()}, "Drag"));
  EXPECT_FALSE(list.StartMouseAction({gain->GetId()}, "Again"));
  EXPECT_EQ(listener.events, std::vector<std::string>{"blocked"});
  gain->Set(3, nullptr);  // below the allowed deck: taken
  EXPECT_FALSE(listener.undoAvailable);
  list.Undo();
  EXPECT_EQ(gain->Get(), 3);
  list.EndMouseAction();
  EXPECT_EQ(list.GetMouseActionId(), -1);
  ASSERT_TRUE(list.StartMouseAction({deck->GetId()}, "Drag"));
  gain->Set(4, nullptr);
  list.EndMouseAction();
  EXPECT_EQ(list.GetHistorySize(), 3u);
  // A mouse action without changes leaves only the end of the block.
  listener.events.clear();
  ASSERT_TRUE(list.StartMouseAction({}, "Nothing"));
  list.EndMouseAction();
  EXPECT_EQ(listener.events, (std::vector<std::string>{"blocked", "unblocked"}));
  // Refused while an open action already covers the ids, and while suspended.
  const int open = list.BeginAction("Open");
  EXPECT_FALSE(list.StartMouseAction({gain->GetId()}, "Covered"));
  list.EndAction(open);
  const ActionList::ScopedSuspend suspend(&list);
  EXPECT_FALSE(list.StartMouseAction({}, "Suspended"));
  EXPECT_EQ(list.BeginAction("Suspended"), -1);
}

TEST_F(ActionListFixture, UndoWhileAnActionRecordsClosesItsRecordedPart) {
  const int id = list.BeginAction("Edit");
  a->Set(1, nullptr);
  list.Undo();
  EXPECT_EQ(a->Get(), 0);
  EXPECT_NE(list.FindOpenAction(id), nullptr);
  EXPECT_TRUE(listener.redoAvailable);
  // The action goes on as a fresh one; its next change discards the undone step.
  b->Set(2, nullptr);
  list.EndAction(id);
  EXPECT_EQ(list.GetHistorySize(), 1u);
  list.Undo();
  EXPECT_EQ(b->Get(), 0);
  EXPECT_EQ(a->Get(), 0);
}

TEST_F(ActionListFixture, CancelRestoresTheDataAndTellsOnce) {
  const int id = list.BeginAction("Edit");
  a->Set(1, nullptr);
  a->Set(2, nullptr);
  b->Set(3, nullptr);
  listener.events.clear();
  list.CancelAction(id);
  EXPECT_EQ(a->Get(), 0);
  EXPECT_EQ(b->Get(), 0);
  EXPECT_EQ(list.GetHistorySize(), 0u);
  EXPECT_EQ(listener.events, std::vector<std::string>{"changed"});
  list.CancelAction(id);  // no longer open: nothing
}

// Runs a function when the history changes.
class HookListener : public ActionList::Listener {
 public:
  explicit HookListener(std::function<void()> onChange) : onChange_(std::move(onChange)) {}
  void OnUndoBlocked(ActionList&) override {}
  void OnUndoUnblocked(ActionList&) override {}
  void OnActionListChanged(ActionList&) override { onChange_(); }

 private:
  std::function<void()> onChange_;
};

TEST_F(ActionListFixture, ListenerMayDestroyAnotherWhileBothAreTold) {
  list.RemoveListener(&listener);
  int told = 0;
  std::unique_ptr<HookListener> first;
  std::unique_ptr<HookListener> second;
  // Whichever is told first takes both out of the list and destroys the other.
  const auto leave = [&](std::unique_ptr<HookListener>& other) {
    ++told;
    list.RemoveListener(first.get());
    list.RemoveListener(second.get());
    other.reset();
  };
  first = std::make_unique<HookListener>([&] { leave(second); });
  second = std::make_unique<HookListener>([&] { leave(first); });
  list.AddListener(first.get());
  list.AddListener(second.get());
  Step(a, 1);
  EXPECT_EQ(told, 1);
  EXPECT_NE(first == nullptr, second == nullptr);
}

TEST_F(ActionListFixture, AllowedDataIdsAdmitNodesBelowThem) {
  const int id = list.BeginAction("Deck only");
  list.SetAllowedDataIds(id, {deck->GetId()});
  EXPECT_TRUE(list.IsDataChangeAllowed(gain->GetId()));
  EXPECT_FALSE(list.IsDataChangeAllowed(a->GetId()));
  EXPECT_EQ(list.FindActionAllowingData(gain->GetId()), id);
  a->Set(1, nullptr);  // its own untitled action
  gain->Set(2, nullptr);
  list.EndAction(id);
  EXPECT_EQ(list.GetActionTitle(1), "Change A");
  EXPECT_EQ(list.GetActionTitle(2), "Deck only");
  // A change no open action allows is dropped.
  list.AddChange({std::make_unique<DataCommand>("SetData", a->GetId(), "A"),
                  std::make_unique<DataCommand>("SetData", a->GetId(), "A")},
                 true);
  EXPECT_EQ(list.GetHistorySize(), 2u);

  LogCapture log;
  ErrorHookRecorder hook;
  list.SetActionTitle(99, "x");
  list.SetAllowedDataIds(99, {1});
  list.AllowAllChanges(99);
  EXPECT_EQ(log.Messages(channel::Data, Severity::Error),
            (std::vector<std::string>{"The active action could not be found",
                                      "Failed to find the action to set the allowed data IDs on.",
                                      "Failed to find the action to allow all changes on."}));
  EXPECT_EQ(hook.Calls(), 3);
}

TEST_F(ActionListFixture, ChangesAfterARemovalDoNotMergeIntoEarlierOnes) {
  tree.AttachSerialization();
  DataGroup* track = application->AddChild(MakeGroup("track"));
  ASSERT_NE(track, nullptr);
  list.Clear();
  const int id = list.BeginAction("Edit");
  list.AllowAllChanges(id);
  a->Set(1, nullptr);
  application->RemoveChild(track, nullptr);
  a->Set(2, nullptr);
  a->Set(3, nullptr);
  list.EndAction(id);
  const std::string json = list.ToJson();
  EXPECT_NE(json.find(R"("data":1)"), std::string::npos);
  EXPECT_EQ(json.find(R"("data":2)"), std::string::npos);  // merged into the change after the removal
  EXPECT_NE(json.find(R"("data":3)"), std::string::npos);
}

TEST_F(ActionListFixture, DeferredWorkRunsOnceAfterAReplay) {
  int refreshes = 0;
  int seenDuringReplay = -1;
  Handle handle = a->AddChangedCallback(
      [&] {
        if (list.IsReplaying()) {
          list.AddDeferredWork(this, [&] {
            ++refreshes;
            seenDuringReplay = a->Get();
          });
        }
      },
      nullptr);
  list.AddDeferredWork(&refreshes, [&] { refreshes += 100; });  // filed outside a replay: discarded
  const int id = list.BeginAction("Edit");
  a->Set(1, nullptr, false, false);
  a->Set(2, nullptr, false, false);
  list.EndAction(id);
  list.Undo();
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(seenDuringReplay, 0);
  EXPECT_FALSE(list.IsReplaying());
}

TEST_F(ActionListFixture, MergeActionsAndClear) {
  Step(a, 1);
  Step(b, 2);
  list.MergeActions(0, 1);
  EXPECT_EQ(list.GetHistorySize(), 1u);
  list.MergeActions(0, 0);
  list.Undo();
  EXPECT_EQ(a->Get(), 0);
  EXPECT_EQ(b->Get(), 0);
  listener.events.clear();
  list.Clear();
  EXPECT_EQ(list.GetHistorySize(), 0u);
  EXPECT_EQ(listener.events, std::vector<std::string>{"changed"});
  list.Clear();  // empty: nothing
  EXPECT_EQ(listener.events.size(), 1u);
}

}  // namespace
}  // namespace velmor::data
