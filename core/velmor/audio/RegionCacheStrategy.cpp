#include "velmor/audio/RegionCacheStrategy.h"

#include <algorithm>

namespace velmor::audio {

RegionCacheStrategy::RegionCacheStrategy(std::int32_t priority, std::vector<int> dataKinds, Region region)
    : priority_(priority >= ZERO && priority <= URGENT ? priority : NORMAL),
      dataKinds_(dataKinds.empty() ? std::vector<int>{0} : std::move(dataKinds)),
      region_(region) {}

RegionCacheStrategy::RegionCacheStrategy(std::int32_t priority, std::vector<int> dataKinds)
    : RegionCacheStrategy(priority, std::move(dataKinds), Region{}) {}

void RegionCacheStrategy::SetRegion(std::uint64_t start, std::int64_t count) { region_ = {start, count}; }

void RegionCacheStrategy::SetDecimationLevels(std::set<std::uint32_t> levels) {
  levels.erase(0);
  levels_ = std::move(levels);
}

void RegionCacheStrategy::SetDecimations(const std::set<int>& levels) {
  std::set<std::uint32_t> steps;
  for (const int level : levels) {
    if (level >= 1) steps.insert(static_cast<std::uint32_t>(level));
  }
  SetDecimationLevels(std::move(steps));
}

RangeSet RegionCacheStrategy::GetRegions(std::uint64_t length) const {
  const std::uint64_t start = std::min(region_.start, length);
  const std::uint64_t end =
      region_.count < 0 ? length : start + std::min(static_cast<std::uint64_t>(region_.count), length - start);
  RangeSet regions;
  regions.Add({start, end});
  return regions;
}

}  // namespace velmor::audio
