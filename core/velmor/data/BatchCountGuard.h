#pragma once

#include <memory>

#include "velmor/data/BatchCount.h"
#include "velmor/data/CallerID.h"
#include "velmor/data/DataGroup.h"

namespace velmor::data {

template <typename T>
class DataValue;

// Lowers a raised batch counter by one when it ends, also while an exception unwinds.
class BatchCountGuard {
 public:
  explicit BatchCountGuard(DataValue<BatchCount>& counter);
  // Through the counter's set operation, unmerged, under an identity nobody subscribed with,
  // so every observer hears it. Nothing when the counter's group has been destroyed meanwhile.
  ~BatchCountGuard();
  BatchCountGuard(const BatchCountGuard&) = delete;
  BatchCountGuard& operator=(const BatchCountGuard&) = delete;

 private:
  DataValue<BatchCount>& counter_;
  // Empty for a counter outside any group.
  std::weak_ptr<DataGroup::Lifetime> group_;
  bool inGroup_;
  CallerID caller_;
};

}  // namespace velmor::data
