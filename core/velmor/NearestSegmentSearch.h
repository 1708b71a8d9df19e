#pragma once

#include <optional>

namespace velmor {

// Finds, among the segments of a polyline offered one by one, the one nearest to a point.
class NearestSegmentSearch {
 public:
  struct Point {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const Point&, const Point&) = default;
  };
  struct Segment {
    Point from;
    Point to;
    friend bool operator==(const Segment&, const Segment&) = default;
  };

  // With a tolerance, segments and closest points farther than it in x or in y are ignored.
  explicit NearestSegmentSearch(std::optional<double> tolerance = std::nullopt);

  void Consider(const Segment& segment, const Point& point);

  bool HasBest() const { return hasBest_; }
  const Point& BestPoint() const { return bestPoint_; }
  const Segment& BestSegment() const { return bestSegment_; }
  double BestSquaredDistance() const { return bestSquaredDistance_; }

 private:
  std::optional<double> tolerance_;
  bool hasBest_ = false;
  bool bestAtEndpoint_ = false;
  Point bestPoint_;
  Segment bestSegment_;
  double bestSquaredDistance_ = 0.0;
};

}  // namespace velmor
