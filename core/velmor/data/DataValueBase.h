#pragma once

#include <functional>
#include <memory>
#include <string>

#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/Data.h"

namespace velmor::data {

// The node part of every typed value: its change callbacks, description and flags.
class DataValueBase : public Data {
 public:
  DataValueBase(std::string name, const char* description, bool fullSerialisationOnly, bool excludedFromUndo);

  // Subscribes a no-argument change callback without owner and calls it once at once. The
  // subscriber must drop the handle before the value is destroyed.
  std::unique_ptr<CallbackHandleBase> AddChangedCallback(std::function<void()> callback, const CallerID* caller);
  // After every set: a sort value of a sorted group has that group re-positioned among its
  // siblings.
  void NotifySortKeyChanged();

  const char* GetDescription() const { return description_; }
  bool IsFullSerialisationOnly() const { return fullSerialisationOnly_ != 0; }
  bool IsExcludedFromUndo() const { return excludedFromUndo_ != 0; }
  bool IsSortKey() const { return sortKey_; }
  // Set by the parent group when this value orders a sorted child.
  void SetSortKey(bool sortKey) { sortKey_ = sortKey; }

 protected:
  CallbackHandleList<>& GetChangedCallbacks() { return changedCallbacks_; }

 private:
  CallbackHandleList<> changedCallbacks_;
  const char* description_;
  std::int32_t fullSerialisationOnly_;
  std::int32_t excludedFromUndo_;
  bool sortKey_ = false;
};

}  // namespace velmor::data
