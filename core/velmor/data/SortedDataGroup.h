#pragma once

namespace velmor::data {

class DataValueBase;

// Beside DataGroup, for groups whose children of one key stay ordered by one of their values.
class SortedDataGroup {
 public:
  virtual ~SortedDataGroup() = default;
  // The value of this group that orders it among its siblings.
  virtual DataValueBase* GetSortValue() = 0;
  // Whether this group comes strictly before the other.
  virtual bool SortsBefore(const SortedDataGroup& other) const = 0;
};

}  // namespace velmor::data
