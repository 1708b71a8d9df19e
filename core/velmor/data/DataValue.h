#pragma once

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "velmor/data/ActionList.h"
#include "velmor/data/ControlRange.h"
#include "velmor/data/DataCommand.h"
#include "velmor/data/DataGroup.h"
#include "velmor/data/DataValueBase.h"
#include "velmor/data/DataValueTraits.h"

namespace velmor::data {

// A typed observable value of a group. Every set is clamped to the optional range, recorded
// for undo, announced as "DidSetData" and reported to the observers. What varies by type is
// in ValueTraits<T>.
template <typename T>
class DataValue : public DataValueBase {
 public:
  using Traits = ValueTraits<T>;
  using TypedCallbacks = CallbackHandleList<const T&>;
  using Presets = std::map<std::string, T>;

  DataValue(std::string name, T defaultValue, const char* description, bool fullSerialisationOnly,
            bool excludedFromUndo)
      : DataValueBase(std::move(name), description, fullSerialisationOnly, excludedFromUndo),
        value_(defaultValue),
        default_(std::move(defaultValue)) {
    presets_.emplace("DEFAULT", default_);
    RegisterSetDataCommands(
        [this](const DataCommand& command, const CallerID& caller) { return HandleSetData(command, caller); });
  }

  // Drop NaN, clamp, record (merging), assign even when equal, re-sort a sorted parent,
  // announce, call the typed then the plain callbacks (skipping the caller's own unless
  // clamped), and close the action opened here.
  void Set(T value, const CallerID* caller, bool force = false, bool merge = true) {
    force = force && HonoursForce<Traits>();
    merge = merge || !HonoursMerge<Traits>();
    if constexpr (std::is_floating_point_v<T>) {
      if (std::isnan(value)) return;
    }
    const bool clamped = Clamp(value);
    ScopedAction action;
    ActionList* list = GetRecordingList();
    if (list != nullptr && (force || (!IsExcludedFromUndo() && !Traits::Equal(value, value_)))) {
      auto redo = MakeDataCommand("SetData", Traits::ToVariant(value));
      auto undo = MakeDataCommand("SetData", Traits::ToVariant(value_));
      action.BeginUnlessAllowed(*list, GetId(), std::string());
      list->AddChange({std::move(undo), std::move(redo)}, merge);
    }
    value_ = std::move(value);
    NotifySortKeyChanged();
    AnnounceChange();
    const CallerID* skipped = clamped ? nullptr : caller;
    // A copy: callbacks may set the value again while the later ones run.
    const T current = value_;
    // A callback may have destroyed this value, removing its group.
    if (!typedCallbacks_.Invoke(current, skipped)) return;
    GetChangedCallbacks().Invoke(skipped);
  }

  const T& Get() const { return value_; }
  const T& GetDefault() const { return default_; }
  const ControlRange<T>* GetRange() const { return range_.get(); }
  const Presets& GetPresets() const { return presets_; }
  // A whole-number value's control position on its range's curve; 0 without a range.
  double Normalise(double value) const
    requires std::is_same_v<T, int>
  {
    return range_ ? range_->Normalise(value) : 0.0;
  }
  // The whole number at a control position (ControlRange::MapToWholeNumber); 0 without a range.
  int Denormalise(double position) const
    requires std::is_same_v<T, int>
  {
    return range_ ? range_->MapToWholeNumber(position) : 0;
  }
  // Registrations take the new value; they are not called at registration.
  TypedCallbacks& GetTypedCallbacks() { return typedCallbacks_; }

  // Null removes the range and its presets. A range that excludes the current value re-sets it.
  void SetRange(std::unique_ptr<ControlRange<T>> range) {
    if (range.get() != range_.get()) range_ = std::move(range);
    if (!range_) {
      presets_.erase("MIN");
      presets_.erase("MAX");
      presets_.erase("ORIGIN");
      return;
    }
    if constexpr (Traits::kOrdered) {
      presets_["MIN"] = range_->min;
      presets_["MAX"] = range_->max;
      presets_["ORIGIN"] = range_->origin;
      if (IsOutside(value_)) {
        static const CallerID kNobody;
        Set(value_, &kNobody);
      }
    } else {
      presets_["MIN"] = T{};
      presets_["MAX"] = T{};
      presets_["ORIGIN"] = T{};
    }
  }

  void AddPreset(const std::string& name, T value) { presets_[name] = std::move(value); }

  CommandResponse HandleSetData(const DataCommand& command, const CallerID& caller) {
    const ValueVariant data = command.GetParameter("data");
    if (data.IsUndefined()) {
      return CommandResponse{CommandResponse::INVALID_COMMAND, "No valid 'data' parameter to read from!", -1};
    }
    auto converted = Traits::FromVariant(data);
    if (!converted) {
      return CommandResponse{CommandResponse::INVALID_COMMAND, "Could not successfully deserialize the data parameter!",
                             -1};
    }
    Set(std::move(*converted), &caller);
    return CommandResponse{};
  }

  void CopyFrom(const DataValueBase& other) override {
    const auto* typed = dynamic_cast<const DataValue*>(&other);
    if (typed == nullptr) return;
    value_ = typed->value_;
    if (typed->range_) SetRange(std::make_unique<ControlRange<T>>(*typed->range_));
    if (typed != this) presets_ = typed->presets_;
  }

  std::unique_ptr<DataValueBase> Clone() const override {
    auto clone = std::make_unique<DataValue>(GetName(), default_, GetDescription(), IsFullSerialisationOnly(),
                                             IsExcludedFromUndo());
    clone->CopyFrom(*this);
    return clone;
  }

  std::string ToString() const override { return Traits::ToString(value_); }
  bool FromString(std::string_view text) override { return Traits::FromString(text, value_); }
  ValueVariant GetVariant() const override { return Traits::ToVariant(value_); }

  bool AssignVariant(const ValueVariant& variant) override {
    auto converted = Traits::FromVariant(variant);
    if (!converted) return false;
    if constexpr (std::is_floating_point_v<T>) {
      if (std::isnan(*converted)) *converted = default_;
    }
    Clamp(*converted);
    value_ = std::move(*converted);
    return true;
  }

  ValueVariant GetPreset(const std::string& name) const override {
    const auto preset = presets_.find(name);
    return preset != presets_.end() ? Traits::ToVariant(preset->second) : GetFallbackPreset(name);
  }

  std::vector<std::string> GetPresetNames() const override {
    std::vector<std::string> names;
    for (const auto& [name, value] : presets_) names.push_back(name);
    return names;
  }

  void SetVariant(const ValueVariant& variant, const CallerID* caller) override {
    if (auto converted = Traits::FromVariant(variant)) Set(std::move(*converted), caller);
  }

  bool AssignValue(const DataValueBase& other) override {
    const auto* typed = dynamic_cast<const DataValue*>(&other);
    if (typed == nullptr) return false;
    value_ = typed->value_;
    return true;
  }

 private:
  bool IsOutside(const T& value) const {
    if constexpr (std::is_floating_point_v<T>) {
      if (std::isnan(value)) return true;
    }
    return value < range_->min || range_->max < value;
  }

  // Clamps to the range; true when the set counts as clamped (for types without ordering:
  // whenever a range is present).
  bool Clamp(T& value) const {
    if (!range_) return false;
    if constexpr (Traits::kOrdered) {
      if (value < range_->min) {
        value = range_->min;
        return true;
      }
      if (range_->max < value) {
        value = range_->max;
        return true;
      }
      return false;
    } else {
      return true;
    }
  }

  T value_;
  T default_;
  TypedCallbacks typedCallbacks_;
  std::unique_ptr<ControlRange<T>> range_;
  Presets presets_;
};

template <typename T>
DataValue<T>* DataGroup::AddValue(const char* name, T defaultValue, const char* description, bool excludedFromUndo,
                                  bool fullSerialisationOnly) {
  auto value = std::make_unique<DataValue<T>>(std::string(name), std::move(defaultValue), description,
                                              fullSerialisationOnly, excludedFromUndo);
  DataValue<T>* typed = value.get();
  RegisterValue(std::move(value));
  return typed;
}

// The group's first value of that name when it holds a T, else null.
template <typename T>
DataValue<T>* GetTypedValue(const DataGroup& group, std::string_view name) {
  return dynamic_cast<DataValue<T>*>(group.GetValue(name));
}

}  // namespace velmor::data
