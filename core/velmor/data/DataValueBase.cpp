#include "velmor/data/DataValueBase.h"

#include <limits>

#include "velmor/data/DataCommand.h"
#include "velmor/data/DataGroup.h"
#include "velmor/data/DataRegistry.h"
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

std::unique_ptr<DataCommand> DataValueBase::MakeDataCommand(const char* name, const ValueVariant& data) const {
  auto command = std::make_unique<DataCommand>(name, GetId(), GetName());
  command->AddParameter("data", data);
  return command;
}

void DataValueBase::AnnounceChange() {
  DataRegistry* registry = GetRegistry();
  if (registry == nullptr || !registry->AcceptsChangeMessages()) return;
  DataCommand message("DidSetData", GetId(), GetName());
  message.AddParameter("data", GetVariant());
  registry->SendChangeMessage(message);
}

ValueVariant DataValueBase::GetFallbackPreset(const std::string& name) const {
  const bool min = name == "MIN";
  const bool max = name == "MAX";
  if (!min && !max && name != "ORIGIN") return {};
  const ValueVariant current = GetVariant();
  if (current.Is<bool>()) return ValueVariant(max);
  if (current.Is<int>()) {
    return min ? std::numeric_limits<int>::min() : max ? std::numeric_limits<int>::max() : 0;
  }
  if (current.Is<unsigned int>()) {
    // The origin of an unsigned value answers as an int.
    if (min) return 0u;
    if (max) return std::numeric_limits<unsigned int>::max();
    return 0;
  }
  if (current.Is<double>()) {
    return min ? std::numeric_limits<double>::lowest() : max ? std::numeric_limits<double>::max() : 0.0;
  }
  return {};
}

void DataValueBase::RegisterSetDataCommands(Handler handler) {
  AddCommand("SetData", CommandProcessor("Set a data value", handler));
  AddCommand("DidSetData", CommandProcessor("Set a data value", std::move(handler)));
}

}  // namespace velmor::data
