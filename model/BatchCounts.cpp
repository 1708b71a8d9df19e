#include "model/BatchCounts.h"

#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

std::unique_ptr<data::BatchCountGuard> RaiseBatchCount(data::DataValue<data::BatchCount>& counter) {
  counter.Set(data::BatchCount(counter.Get().value + 1), nullptr, false, false);
  return std::make_unique<data::BatchCountGuard>(counter);
}

}  // namespace velmor::tidewheel::model
