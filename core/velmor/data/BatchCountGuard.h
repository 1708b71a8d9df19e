#pragma once

#include "velmor/data/BatchCount.h"
#include "velmor/data/DataValue.h"

namespace velmor::data {

// Lowers a raised batch counter by one when it ends, also while an exception unwinds.
class BatchCountGuard {
 public:
  explicit BatchCountGuard(DataValue<BatchCount>& counter) : counter_(counter) {}
  // Through the counter's set operation, unmerged, under an identity nobody subscribed with,
  // so every observer hears it.
  ~BatchCountGuard() { counter_.Set(BatchCount(counter_.Get().value - 1), &caller_, false, false); }
  BatchCountGuard(const BatchCountGuard&) = delete;
  BatchCountGuard& operator=(const BatchCountGuard&) = delete;

 private:
  DataValue<BatchCount>& counter_;
  CallerID caller_;
};

}  // namespace velmor::data
