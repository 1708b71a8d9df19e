#include <gtest/gtest.h>

#include <vector>

#include "velmor/RangeSet.h"

namespace velmor {
namespace {

using Ranges = std::vector<RangeSet::Range>;

TEST(RangeSet, AddMergesOverlappingAndTouchingRanges) {
  RangeSet set;
  set.Add({0, 5});
  set.Add({5, 10});
  EXPECT_EQ(set.Ranges(), (Ranges{{0, 10}}));
  set.Add({20, 30});
  set.Add({12, 14});
  set.Add({7, 7});
  EXPECT_EQ(set.Ranges(), (Ranges{{0, 10}, {12, 14}, {20, 30}}));
  set.Add({9, 20});  // bridges all three
  EXPECT_EQ(set.Ranges(), (Ranges{{0, 30}}));
  set.Add(RangeSet(Ranges{{40, 50}, {35, 36}, {30, 31}}));
  EXPECT_EQ(set.Ranges(), (Ranges{{0, 31}, {35, 36}, {40, 50}}));
}

TEST(RangeSet, RemoveCutsSplitsAndLeavesTouchingRanges) {
  RangeSet set(Ranges{{0, 10}});
  set.Remove({3, 4});
  EXPECT_EQ(set.Ranges(), (Ranges{{0, 3}, {4, 10}}));
  set.Remove({10, 20});
  set.Remove({5, 5});
  EXPECT_EQ(set.Ranges(), (Ranges{{0, 3}, {4, 10}}));
  set.Remove({2, 6});
  EXPECT_EQ(set.Ranges(), (Ranges{{0, 2}, {6, 10}}));
  set.Remove(RangeSet(Ranges{{0, 10}}));
  EXPECT_TRUE(set.Empty());
}

TEST(RangeSet, ClipKeepsTheValuesInsideTheRange) {
  const RangeSet set(Ranges{{0, 10}, {20, 30}});
  EXPECT_EQ(set.Clip({5, 25}).Ranges(), (Ranges{{5, 10}, {20, 25}}));
  EXPECT_TRUE(set.Clip({10, 20}).Empty());
  EXPECT_EQ(set.Clip({0, 100}), set);
}

TEST(RangeSet, IntersectGivesValuesInBoth) {
  const RangeSet a(Ranges{{0, 10}, {20, 30}, {40, 50}});
  const RangeSet b(Ranges{{5, 25}, {45, 100}});
  EXPECT_EQ(RangeSet::Intersect(a, b).Ranges(), (Ranges{{5, 10}, {20, 25}, {45, 50}}));
  EXPECT_EQ(RangeSet::Intersect(b, a).Ranges(), (Ranges{{5, 10}, {20, 25}, {45, 50}}));
  EXPECT_TRUE(RangeSet::Intersect(a, RangeSet()).Empty());
  EXPECT_TRUE(RangeSet::Intersect(RangeSet(Ranges{{0, 5}}), RangeSet(Ranges{{5, 9}})).Empty());
}

TEST(RangeSet, OverlapsOrTouches) {
  EXPECT_TRUE(RangeSet::OverlapsOrTouches({0, 5}, {5, 9}));
  EXPECT_TRUE(RangeSet::OverlapsOrTouches({5, 9}, {0, 5}));
  EXPECT_TRUE(RangeSet::OverlapsOrTouches({0, 10}, {3, 4}));
  EXPECT_FALSE(RangeSet::OverlapsOrTouches({0, 5}, {6, 9}));
}

}  // namespace
}  // namespace velmor
