#pragma once

#include "velmor/data/BatchCount.h"
#include "velmor/data/BatchCountGuard.h"

namespace velmor::tidewheel::model {

// Raises a group's batch counter by one while it lives and lowers it again on every way out,
// exceptions included. Main thread. A callback of the raise may destroy the group: the hold
// then lowers nothing, and its owner must check the group's lifetime before going on.
class BatchHold {
 public:
  explicit BatchHold(data::DataValue<data::BatchCount>& counter);
  BatchHold(const BatchHold&) = delete;
  BatchHold& operator=(const BatchHold&) = delete;

 private:
  // Made before the raise, while the group surely lives.
  data::BatchCountGuard guard_;
};

}  // namespace velmor::tidewheel::model
