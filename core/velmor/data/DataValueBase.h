#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/Data.h"
#include "velmor/data/ValueVariant.h"

namespace velmor::data {

// The type-independent part of every typed value, through which groups, serialisers and the
// command layer handle values without knowing their type.
class DataValueBase : public Data {
 public:
  DataValueBase(std::string name, const char* description, bool fullSerialisationOnly, bool excludedFromUndo);

  // Takes the other value's content when it holds the same type; nothing otherwise.
  virtual void CopyFrom(const DataValueBase& other) = 0;
  // A new value of the same type and content, without registry, parent or callbacks.
  virtual std::unique_ptr<DataValueBase> Clone() const = 0;
  virtual std::string ToString() const = 0;
  // Parses straight into the value (no clamping, undo or notification); false when it can't.
  virtual bool FromString(std::string_view text) = 0;
  virtual ValueVariant GetVariant() const = 0;
  // Stores an accepted alternative directly, clamped; false for any other.
  virtual bool AssignVariant(const ValueVariant& variant) = 0;
  // A stored preset, else the fallbacks of "MIN", "MAX" and "ORIGIN"; else undefined.
  virtual ValueVariant GetPreset(const std::string& name) const = 0;
  virtual std::vector<std::string> GetPresetNames() const = 0;
  // Sets an accepted alternative through the value's set operation; ignores any other.
  virtual void SetVariant(const ValueVariant& variant, const CallerID* caller) = 0;
  // Stores the other value's current value when it holds the same type (no clamping, undo or
  // notification); false otherwise.
  virtual bool AssignValue(const DataValueBase& other) = 0;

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
  // A command of that name addressed to this value, with "data" holding the variant.
  std::unique_ptr<DataCommand> MakeDataCommand(const char* name, const ValueVariant& data) const;
  // Sends "DidSetData" with the current value when the registry wants change messages.
  void AnnounceChange();
  // The fallback presets of the alternative the value travels as.
  ValueVariant GetFallbackPreset(const std::string& name) const;
  // "SetData" and "DidSetData", both bound to the handler.
  void RegisterSetDataCommands(Handler handler);

 private:
  CallbackHandleList<> changedCallbacks_;
  const char* description_;
  std::int32_t fullSerialisationOnly_;
  std::int32_t excludedFromUndo_;
  bool sortKey_ = false;
};

}  // namespace velmor::data
