#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "velmor/RangeSet.h"

namespace velmor::audio {

// What one user of a cached resource needs kept: how urgently, which data kinds (0 audio,
// 1 frequency bands, 2 RIAA audio), which frames, and which decimation steps. The store reads
// strategies on every main-thread turn; their owners change them on the main thread only.
class CacheStrategy {
 public:
  enum Priority : std::int32_t { ZERO = 0, LOW = 1, NORMAL = 2, HIGH = 3, URGENT = 4 };

  virtual ~CacheStrategy() = default;

  virtual std::int32_t GetPriority() const = 0;
  virtual const std::vector<int>& GetDataKinds() const = 0;
  // The frames to keep, for a resource of `length` frames.
  virtual RangeSet GetRegions(std::uint64_t length) const = 0;
  virtual const std::set<std::uint32_t>& GetDecimationLevels() const = 0;
};

}  // namespace velmor::audio
