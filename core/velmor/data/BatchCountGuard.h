#pragma once

#include "velmor/data/BatchCount.h"
#include "velmor/data/CallerID.h"

namespace velmor::data {

template <typename T>
class DataValue;

// Lowers a raised batch counter by one when it ends, also while an exception unwinds.
class BatchCountGuard {
 public:
  explicit BatchCountGuard(DataValue<BatchCount>& counter) : counter_(counter) {}
  // Through the counter's set operation, unmerged, under an identity nobody subscribed with,
  // so every observer hears it.
  ~BatchCountGuard();
  BatchCountGuard(const BatchCountGuard&) = delete;
  BatchCountGuard& operator=(const BatchCountGuard&) = delete;

 private:
  DataValue<BatchCount>& counter_;
  CallerID caller_;
};

}  // namespace velmor::data
