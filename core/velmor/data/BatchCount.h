#pragma once

#include <cstdint>

namespace velmor::data {

// The number of batch updates open on a group; 0 when none runs. Observers that rebuild from
// a group's children hold back while it is above 0.
struct BatchCount {
  std::int32_t value = 0;

  BatchCount() = default;
  BatchCount(std::int32_t count) : value(count) {}  // NOLINT: converts freely, as counters do
  operator std::int32_t() const { return value; }   // NOLINT

  friend bool operator==(BatchCount, BatchCount) = default;
};

}  // namespace velmor::data
