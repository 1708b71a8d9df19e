#pragma once

#include <utility>

namespace velmor::metadata {

// One attribute of a metadata set. The value always exists; only the flag says whether the
// attribute is present, so an unset attribute never reads as an empty value.
template <typename T>
struct Attribute {
  T value{};
  bool is_set = false;

  void Set(T newValue) {
    value = std::move(newValue);
    is_set = true;
  }
};

}  // namespace velmor::metadata
