#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace velmor::data {

// The identifier of a data node as values hold it; -1 names no node.
struct Id {
  std::int32_t value = -1;

  Id() = default;
  Id(std::int32_t id) : value(id) {}  // NOLINT: converts freely, as identifiers do
  operator std::int32_t() const { return value; }  // NOLINT

  friend bool operator==(Id, Id) = default;
};

}  // namespace velmor::data

template <>
struct std::hash<velmor::data::Id> {
  std::size_t operator()(velmor::data::Id id) const noexcept {
    return static_cast<std::size_t>(static_cast<std::int64_t>(id.value));
  }
};
