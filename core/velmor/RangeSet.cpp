#include "velmor/RangeSet.h"

#include <algorithm>

namespace velmor {

RangeSet::RangeSet(std::vector<Range> ranges) {
  for (const Range& range : ranges) Add(range);
}

std::vector<RangeSet::Range>::iterator RangeSet::FirstEndingAtOrAfter(std::uint64_t value) {
  // Ends are sorted as well as starts, since ranges neither overlap nor touch.
  return std::lower_bound(ranges_.begin(), ranges_.end(), value,
                          [](const Range& stored, std::uint64_t v) { return stored.end < v; });
}

void RangeSet::Add(const Range& range) {
  if (range.Empty()) return;
  auto first = FirstEndingAtOrAfter(range.start);
  auto last = first;
  Range merged = range;
  while (last != ranges_.end() && last->start <= range.end) {
    merged.start = std::min(merged.start, last->start);
    merged.end = std::max(merged.end, last->end);
    ++last;
  }
  first = ranges_.erase(first, last);
  ranges_.insert(first, merged);
}

void RangeSet::Add(const RangeSet& other) {
  for (const Range& range : other.ranges_) Add(range);
}

void RangeSet::Remove(const Range& range) {
  if (range.Empty()) return;
  // Ranges that merely touch `range` stay: start after the first whose end lies beyond its start.
  auto first = std::upper_bound(ranges_.begin(), ranges_.end(), range.start,
                                [](std::uint64_t v, const Range& stored) { return v < stored.end; });
  auto last = first;
  std::vector<Range> kept;
  while (last != ranges_.end() && last->start < range.end) {
    if (last->start < range.start) kept.push_back({last->start, range.start});
    if (last->end > range.end) kept.push_back({range.end, last->end});
    ++last;
  }
  first = ranges_.erase(first, last);
  ranges_.insert(first, kept.begin(), kept.end());
}

void RangeSet::Remove(const RangeSet& other) {
  for (const Range& range : other.ranges_) Remove(range);
}

RangeSet RangeSet::Clip(const Range& range) const {
  RangeSet clipped;
  if (range.Empty()) return clipped;
  for (const Range& stored : ranges_) {
    if (stored.end <= range.start) continue;
    if (stored.start >= range.end) break;
    clipped.ranges_.push_back({std::max(stored.start, range.start), std::min(stored.end, range.end)});
  }
  return clipped;
}

RangeSet RangeSet::Intersect(const RangeSet& a, const RangeSet& b) {
  const std::uint64_t aEnd = a.Empty() ? 0 : a.ranges_.back().end;
  const std::uint64_t bEnd = b.Empty() ? 0 : b.ranges_.back().end;
  RangeSet outsideB;
  outsideB.Add(Range{0, std::max(aEnd, bEnd)});
  outsideB.Remove(b);
  RangeSet result = a;
  result.Remove(outsideB);
  return result;
}

bool RangeSet::OverlapsOrTouches(const Range& a, const Range& b) { return a.start <= b.end && b.start <= a.end; }

}  // namespace velmor
