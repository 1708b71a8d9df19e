#pragma once

#include <cstdint>
#include <vector>

namespace velmor {

// A set of unsigned 64-bit values held as half-open ranges, kept sorted by start, none empty,
// none overlapping or touching another.
class RangeSet {
 public:
  struct Range {
    std::uint64_t start = 0;
    std::uint64_t end = 0;  // one past the last value

    bool Empty() const { return start >= end; }
    friend bool operator==(const Range&, const Range&) = default;
  };

  RangeSet() = default;
  explicit RangeSet(std::vector<Range> ranges);  // added one by one

  void Add(const Range& range);
  void Add(const RangeSet& other);
  void Remove(const Range& range);
  void Remove(const RangeSet& other);
  // The stored values that lie in `range`, as a new set.
  RangeSet Clip(const Range& range) const;
  static RangeSet Intersect(const RangeSet& a, const RangeSet& b);
  static bool OverlapsOrTouches(const Range& a, const Range& b);

  const std::vector<Range>& Ranges() const { return ranges_; }
  bool Empty() const { return ranges_.empty(); }

  friend bool operator==(const RangeSet&, const RangeSet&) = default;

 private:
  // The first stored range whose end is at or after `value`.
  std::vector<Range>::iterator FirstEndingAtOrAfter(std::uint64_t value);

  std::vector<Range> ranges_;
};

}  // namespace velmor
