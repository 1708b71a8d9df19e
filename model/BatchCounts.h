#pragma once

#include <memory>

#include "velmor/data/BatchCount.h"
#include "velmor/data/BatchCountGuard.h"

namespace velmor::tidewheel::model {

// Raises the counter by one for the guard's lifetime; it is lowered on every way out.
std::unique_ptr<data::BatchCountGuard> RaiseBatchCount(data::DataValue<data::BatchCount>& counter);

}  // namespace velmor::tidewheel::model
