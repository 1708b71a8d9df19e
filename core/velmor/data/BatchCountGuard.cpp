#include "velmor/data/BatchCountGuard.h"

#include "velmor/data/DataValue.h"

namespace velmor::data {

BatchCountGuard::BatchCountGuard(DataValue<BatchCount>& counter)
    : counter_(counter), inGroup_(counter.GetParent() != nullptr) {
  if (inGroup_) group_ = counter.GetParent()->GetLifetime();
}

BatchCountGuard::~BatchCountGuard() {
  if (inGroup_ && group_.expired()) return;
  counter_.Set(BatchCount(counter_.Get().value - 1), &caller_, false, false);
}

}  // namespace velmor::data
