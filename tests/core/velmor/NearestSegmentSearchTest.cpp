#include <gtest/gtest.h>

#include "velmor/NearestSegmentSearch.h"

namespace velmor {
namespace {

using Point = NearestSegmentSearch::Point;
using Segment = NearestSegmentSearch::Segment;

TEST(NearestSegmentSearch, FindsClosestPointsOnEveryKindOfSegment) {
  const struct {
    Segment segment;
    Point point;
    Point closest;
  } cases[] = {
      {{{0, 0}, {0, 10}}, {3, 4}, {0, 4}},     // vertical
      {{{0, 0}, {0, 10}}, {3, 14}, {0, 10}},   // vertical, clamped
      {{{0, 5}, {10, 5}}, {-4, 1}, {0, 5}},    // horizontal, clamped
      {{{0, 0}, {10, 10}}, {0, 10}, {5, 5}},   // foot of the perpendicular
      {{{0, 0}, {10, 10}}, {-5, -1}, {0, 0}},  // clamped to an endpoint exactly
  };
  for (const auto& c : cases) {
    NearestSegmentSearch search;
    search.Consider(c.segment, c.point);
    ASSERT_TRUE(search.HasBest());
    EXPECT_DOUBLE_EQ(search.BestPoint().x, c.closest.x);
    EXPECT_DOUBLE_EQ(search.BestPoint().y, c.closest.y);
  }
}

TEST(NearestSegmentSearch, KeepsTheNearestAndHonoursTheTolerance) {
  NearestSegmentSearch search(2.0);
  search.Consider({{0, 10}, {10, 10}}, {5, 7});  // 3 away in y: beyond the tolerance
  EXPECT_FALSE(search.HasBest());
  search.Consider({{0, 8}, {10, 8}}, {5, 7});
  search.Consider({{0, 5}, {10, 5}}, {5, 7});  // farther
  EXPECT_EQ(search.BestSegment(), (Segment{{0, 8}, {10, 8}}));
  EXPECT_DOUBLE_EQ(search.BestSquaredDistance(), 1.0);
  search.Consider({{0, 6.5}, {10, 6.5}}, {5, 7});
  EXPECT_DOUBLE_EQ(search.BestSquaredDistance(), 0.25);
}

TEST(NearestSegmentSearch, EqualDistanceAtASharedVertexGoesToTheSegmentPointingAtThePoint) {
  const Segment alongX{{0, 0}, {10, 0}};
  const Segment alongY{{0, 0}, {0, 10}};
  const Point point{-2, -1};  // nearer to the y segment's inner point
  for (const bool yFirst : {false, true}) {
    NearestSegmentSearch search;
    search.Consider(yFirst ? alongY : alongX, point);
    search.Consider(yFirst ? alongX : alongY, point);
    EXPECT_EQ(search.BestSegment(), alongY);
  }
}

TEST(NearestSegmentSearch, InteriorClosestPointsNeverDisplaceAnEquallyNearBest) {
  NearestSegmentSearch search;
  search.Consider({{-1, 0}, {1, 0}}, {0, 1});
  search.Consider({{-1, 2}, {1, 2}}, {0, 1});
  EXPECT_EQ(search.BestSegment(), (Segment{{-1, 0}, {1, 0}}));
}

}  // namespace
}  // namespace velmor
