#include "model/BatchHold.h"

#include "velmor/data/DataValue.h"

namespace velmor::tidewheel::model {

BatchHold::BatchHold(data::DataValue<data::BatchCount>& counter) : guard_(counter) {
  counter.Set(data::BatchCount(counter.Get().value + 1), nullptr, false, false);
}

}  // namespace velmor::tidewheel::model
