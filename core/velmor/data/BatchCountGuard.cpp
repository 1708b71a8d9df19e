#include "velmor/data/BatchCountGuard.h"

#include "velmor/data/DataValue.h"

namespace velmor::data {

BatchCountGuard::~BatchCountGuard() { counter_.Set(BatchCount(counter_.Get().value - 1), &caller_, false, false); }

}  // namespace velmor::data
