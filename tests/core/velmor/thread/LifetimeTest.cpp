#include "velmor/thread/Lifetime.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace velmor::thread {
namespace {

class Owner {
 public:
  explicit Owner(std::vector<int>& calls) : calls_(calls) {}

  void OnValue(int value) { calls_.push_back(value); }

  Lifetime<Owner>::MemberFunctionWrapper<int> WrapMember() { return {lifetime_, &Owner::OnValue}; }
  Lifetime<Owner>::StdFunctionWrapper<int> WrapFunction() {
    return {lifetime_, [this](int value) { calls_.push_back(-value); }};
  }
  Lifetime<Owner>::StdFunctionWithResultsWrapper<bool, int> WrapPredicate() {
    return {lifetime_, [](int value) { return value > 0; }};
  }

 private:
  std::vector<int>& calls_;
  std::shared_ptr<Lifetime<Owner>> lifetime_ = std::make_shared<Lifetime<Owner>>(this);
};

TEST(LifetimeTest, WrappersCallWhileTheOwnerLivesAndDoNothingAfterwards) {
  std::vector<int> calls;
  auto owner = std::make_unique<Owner>(calls);
  std::function<void(int)> member = owner->WrapMember();
  std::function<void(int)> function = owner->WrapFunction();
  std::function<bool(int)> predicate = owner->WrapPredicate();
  const std::function<void(int)> copy = member;

  member(1);
  function(2);
  EXPECT_TRUE(predicate(3));
  EXPECT_EQ(calls, (std::vector<int>{1, -2}));

  owner.reset();
  member(4);
  copy(5);
  function(6);
  EXPECT_FALSE(predicate(7));
  EXPECT_EQ(calls, (std::vector<int>{1, -2}));
}

TEST(LifetimeTest, WrapperOfAnEmptyReferenceNeverCalls) {
  bool called = false;
  Lifetime<Owner>::StdFunctionWithResultsWrapper<bool> wrapper({}, [&] { return called = true; });
  EXPECT_FALSE(wrapper());
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace velmor::thread
