#include "velmor/data/CallbackHandleList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmor::data {
namespace {

using Handle = std::unique_ptr<CallbackHandleBase>;

TEST(CallbackHandleListTest, CallsInOrderAndSkipsOnlyTheSameCaller) {
  CallbackHandleList<int> list;
  CallerID mine;
  CallerID other;
  std::vector<std::string> calls;
  Handle a = list.Add([&](int v) { calls.push_back("a" + std::to_string(v)); }, &mine);
  Handle b = list.Add([&](int v) { calls.push_back("b" + std::to_string(v)); }, nullptr);
  list.Invoke(1);
  list.Invoke(2, &mine);
  list.Invoke(3, &other);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "b2", "a3", "b3"}));
}

TEST(CallbackHandleListTest, ValueArgumentsAreCopiedPerCallbackAndReferencesPassed) {
  CallbackHandleList<std::string, int&> list;
  std::vector<std::string> seen;
  Handle a = list.Add([&](std::string text, int& count) {
    text += "!";
    seen.push_back(text);
    ++count;
  }, nullptr);
  Handle b = list.Add([&](std::string text, int& count) {
    seen.push_back(text);
    ++count;
  }, nullptr);
  int count = 0;
  list.Invoke("x", count);
  EXPECT_EQ(seen, (std::vector<std::string>{"x!", "x"}));
  EXPECT_EQ(count, 2);
}

TEST(CallbackHandleListTest, CallbackDestroyingItsOwnHandleFinishesTheInvocation) {
  CallbackHandleList<> list;
  std::vector<std::string> calls;
  Handle self;
  self = list.Add([&] {
    calls.push_back("self");
    self.reset();
  }, nullptr);
  Handle after = list.Add([&] { calls.push_back("after"); }, nullptr);
  list.Invoke();
  list.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "after", "after"}));
  EXPECT_EQ(list.Size(), 1u);
}

TEST(CallbackHandleListTest, SubscriptionsAddedWhileInvokingJoinAtTheFrontAfterwards) {
  CallbackHandleList<> list;
  std::vector<std::string> calls;
  Handle added;
  Handle addedAndDropped;
  Handle old = list.Add([&] {
    calls.push_back("old");
    if (!added) {
      added = list.Add([&] { calls.push_back("new"); }, nullptr);
      addedAndDropped = list.Add([&] { calls.push_back("never"); }, nullptr);
      addedAndDropped.reset();
    }
  }, nullptr);
  list.Invoke();
  EXPECT_EQ(calls, std::vector<std::string>{"old"});
  list.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"old", "new", "old"}));
  EXPECT_EQ(list.Size(), 2u);
}

TEST(CallbackHandleListTest, NestedInvocationSkipsDeadEntriesAndOnlyTheOutermostCompacts) {
  CallbackHandleList<int> list;
  std::vector<std::string> calls;
  Handle second;
  Handle first = list.Add([&](int depth) {
    calls.push_back("first" + std::to_string(depth));
    if (depth == 0) {
      second.reset();
      list.Invoke(1);
      EXPECT_EQ(list.Size(), 2u);  // the dead entry stays until the outermost end
    }
  }, nullptr);
  second = list.Add([&](int depth) { calls.push_back("second" + std::to_string(depth)); }, nullptr);
  list.Invoke(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"first0", "first1"}));
  EXPECT_EQ(list.Size(), 1u);
}

TEST(CallbackHandleListTest, ThrowingCallbackLeavesTheListUsable) {
  CallbackHandleList<> list;
  int calls = 0;
  Handle thrower = list.Add([] { throw std::runtime_error("observer failed"); }, nullptr);
  EXPECT_THROW(list.Invoke(), std::runtime_error);
  thrower.reset();
  Handle counter = list.Add([&] { ++calls; }, nullptr);
  list.Invoke();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(list.Size(), 1u);
}

// Holds its handles and drops them when asked.
class Owner : public CallbackOwner {
 public:
  void RemoveCallbackHandle(CallbackHandleBase* handle) override {
    std::erase_if(handles, [handle](const Handle& held) { return held.get() == handle; });
  }
  std::vector<Handle> handles;
};

TEST(CallbackHandleListTest, DyingListHasItsOwnersDropTheirHandles) {
  Owner owner;
  {
    CallbackHandleList<> list;
    CallerID caller;
    owner.handles.push_back(list.Add(&owner, [] {}));
    owner.handles.push_back(list.Add(&owner, [] {}, &caller));
  }
  EXPECT_TRUE(owner.handles.empty());
}

TEST(CallbackHandleListTest, CallbackDestroyingItsListEndsEveryInvocationUnderWay) {
  Owner owner;
  auto list = std::make_unique<CallbackHandleList<int>>();
  std::vector<std::string> calls;
  bool innerResult = true;
  Handle self;
  self = list->Add([&](int depth) {
    calls.push_back("self" + std::to_string(depth));
    if (depth == 0) {
      // Pending while the list invokes: its owner is asked to drop it too.
      owner.handles.push_back(list->Add(&owner, [&](int) { calls.push_back("pending"); }));
      innerResult = list->Invoke(1);
      return;
    }
    self.reset();  // a subscription without owner is dropped before the list goes
    list.reset();
    calls.push_back("still running");  // the running callback and what it holds are alive
  }, nullptr);
  owner.handles.push_back(list->Add(&owner, [&](int depth) { calls.push_back("owned" + std::to_string(depth)); }));
  EXPECT_FALSE(list->Invoke(0));
  EXPECT_FALSE(innerResult);
  EXPECT_EQ(calls, (std::vector<std::string>{"self0", "self1", "still running"}));
  EXPECT_TRUE(owner.handles.empty());
}

class Keeper : public CallbackOwner {
 public:
  void RemoveCallbackHandle(CallbackHandleBase*) override {}
};

TEST(CallbackHandleListDeathTest, DyingListWithBrokenBookkeepingEndsTheProcess) {
  EXPECT_DEATH(
      {
        auto list = std::make_unique<CallbackHandleList<>>();
        Handle handle = list->Add([] {}, nullptr);
        list.reset();
      },
      "A callback has been added without a callback owner");
  EXPECT_DEATH(
      {
        Keeper keeper;
        auto list = std::make_unique<CallbackHandleList<>>();
        Handle handle = list->Add(&keeper, [] {});
        list.reset();
      },
      "Failed to remove the callback");
}

}  // namespace
}  // namespace velmor::data
