#include "velmor/data/DataValueBase.h"

#include "velmor/data/DataGroup.h"
#include "velmor/data/SortedDataGroup.h"

namespace velmor::data {

DataValueBase::DataValueBase(std::string name, const char* description, bool fullSerialisationOnly,
                             bool excludedFromUndo)
    : Data(std::move(name)),
      description_(description),
      fullSerialisationOnly_(fullSerialisationOnly ? 1 : 0),
      excludedFromUndo_(excludedFromUndo ? 1 : 0) {}

std::unique_ptr<CallbackHandleBase> DataValueBase::AddChangedCallback(std::function<void()> callback,
                                                                      const CallerID* caller) {
  auto handle = changedCallbacks_.Add(callback, caller);
  callback();
  return handle;
}

void DataValueBase::NotifySortKeyChanged() {
  DataGroup* group = GetParent();
  if (group == nullptr || !sortKey_) return;
  auto* sorted = dynamic_cast<SortedDataGroup*>(group);
  if (sorted == nullptr || sorted->GetSortValue() != this) return;
  if (DataGroup* grandparent = group->GetParent()) {
    grandparent->RepositionSortedChild(*group);
  }
}

}  // namespace velmor::data
