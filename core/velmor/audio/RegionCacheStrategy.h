#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "velmor/audio/CacheStrategy.h"

namespace velmor::audio {

// A strategy over one region of frames. Main thread only.
class RegionCacheStrategy : public CacheStrategy {
 public:
  // count −1 stands for "to the end of the resource".
  struct Region {
    std::uint64_t start = 0;
    std::int64_t count = 0;
    friend bool operator==(const Region&, const Region&) = default;
  };

  // Priority outside ZERO..URGENT becomes NORMAL; no kinds means audio (kind 0). The region
  // starts empty.
  explicit RegionCacheStrategy(std::int32_t priority, std::vector<int> dataKinds = {0});
  RegionCacheStrategy(std::int32_t priority, std::vector<int> dataKinds, Region region);

  // count −1: to the end.
  void SetRegion(std::uint64_t start, std::int64_t count);
  // The same region as [first, end).
  void SetActiveRegion(std::uint64_t first, std::uint64_t end) {
    SetRegion(first, static_cast<std::int64_t>(end - std::min(first, end)));
  }
  void AddRegion(std::uint64_t start, std::int64_t count) { SetRegion(start, count); }
  void SetDecimationLevels(std::set<std::uint32_t> levels);
  // The same, for callers that hold steps as int; steps below 1 are left out.
  void SetDecimations(const std::set<int>& levels);

  Region GetRegion() const { return region_; }

  std::int32_t GetPriority() const override { return priority_; }
  const std::vector<int>& GetDataKinds() const override { return dataKinds_; }
  RangeSet GetRegions(std::uint64_t length) const override;
  const std::set<std::uint32_t>& GetDecimationLevels() const override { return levels_; }

 private:
  std::int32_t priority_;
  std::vector<int> dataKinds_;
  Region region_;
  std::set<std::uint32_t> levels_;
};

}  // namespace velmor::audio
