#include "velmor/NearestSegmentSearch.h"

#include <algorithm>
#include <cmath>

namespace velmor {
namespace {

using Point = NearestSegmentSearch::Point;
using Segment = NearestSegmentSearch::Segment;

struct Closest {
  Point point;
  bool atEndpoint = false;
};

bool OutsideGrownBox(const Segment& s, const Point& p, double d) {
  return p.x < std::min(s.from.x, s.to.x) - d || p.x > std::max(s.from.x, s.to.x) + d ||
         p.y < std::min(s.from.y, s.to.y) - d || p.y > std::max(s.from.y, s.to.y) + d;
}

Closest EndpointOr(const Segment& s, const Point& candidate) {
  if (candidate == s.from || candidate == s.to) return {candidate, true};
  return {candidate, false};
}

Closest ClosestPoint(const Segment& s, const Point& p) {
  const double minX = std::min(s.from.x, s.to.x), maxX = std::max(s.from.x, s.to.x);
  const double minY = std::min(s.from.y, s.to.y), maxY = std::max(s.from.y, s.to.y);
  if (s.to.x == s.from.x) return EndpointOr(s, {s.from.x, std::clamp(p.y, minY, maxY)});
  if (s.to.y == s.from.y) return EndpointOr(s, {std::clamp(p.x, minX, maxX), s.from.y});
  const double dx = s.to.x - s.from.x, dy = s.to.y - s.from.y;
  const double t = ((p.x - s.from.x) * dx + (p.y - s.from.y) * dy) / (dx * dx + dy * dy);
  const double x = std::clamp(s.from.x + t * dx, minX, maxX);
  if (x == s.from.x) return {s.from, true};
  if (x == s.to.x) return {s.to, true};
  return {{x, s.from.y + (x - s.from.x) * dy / dx}, false};
}

double SquaredDistance(const Point& a, const Point& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// The point one unit along the segment from its endpoint `end` towards its other end.
Point OneUnitInside(const Segment& s, const Point& end) {
  const Point& other = end == s.from ? s.to : s.from;
  const double length = std::sqrt(SquaredDistance(end, other));
  if (length == 0.0) return end;
  return {end.x + (other.x - end.x) / length, end.y + (other.y - end.y) / length};
}

}  // namespace

NearestSegmentSearch::NearestSegmentSearch(std::optional<double> tolerance) : tolerance_(tolerance) {}

void NearestSegmentSearch::Consider(const Segment& segment, const Point& point) {
  if (tolerance_ && OutsideGrownBox(segment, point, *tolerance_)) return;
  const Closest closest = ClosestPoint(segment, point);
  if (tolerance_ && (std::abs(closest.point.x - point.x) > *tolerance_ ||
                     std::abs(closest.point.y - point.y) > *tolerance_)) {
    return;
  }
  const double squared = SquaredDistance(closest.point, point);
  bool wins = !hasBest_ || squared < bestSquaredDistance_;
  if (hasBest_ && squared == bestSquaredDistance_ && closest.atEndpoint && bestAtEndpoint_) {
    wins = SquaredDistance(OneUnitInside(segment, closest.point), point) <
           SquaredDistance(OneUnitInside(bestSegment_, bestPoint_), point);
  }
  if (!wins) return;
  hasBest_ = true;
  bestAtEndpoint_ = closest.atEndpoint;
  bestPoint_ = closest.point;
  bestSegment_ = segment;
  bestSquaredDistance_ = squared;
}

}  // namespace velmor
