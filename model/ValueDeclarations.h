#pragma once

#include <memory>
#include <utility>

#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

// Declares a value of application-wide or view state: never recorded for undo unless a
// setter forces it, and written only when the whole tree is serialised.
template <typename T>
data::DataValue<T>* DeclareTransientValue(data::DataGroup& group, const char* name, T defaultValue,
                                          const char* description) {
  return group.AddValue<T>(name, std::move(defaultValue), description, true, true);
}

// Declares a value of project content whose changes are recorded for undo, written only when
// the whole tree is serialised.
template <typename T>
data::DataValue<T>* DeclareUndoableValue(data::DataGroup& group, const char* name, T defaultValue,
                                         const char* description) {
  return group.AddValue<T>(name, std::move(defaultValue), description, false, true);
}

// Declares a value of project content that is recorded for undo and part of every serialised
// tree.
template <typename T>
data::DataValue<T>* DeclareSavedUndoableValue(data::DataGroup& group, const char* name, T defaultValue,
                                              const char* description) {
  return group.AddValue<T>(name, std::move(defaultValue), description, false, false);
}

// Bounds the value between minimum and maximum, with its origin; controls map onto the range
// along the curve of the kind (data::ControlRange<T>::Kind).
template <typename T>
void SetScaledRange(data::DataValue<T>& value, T minimum, T maximum, T origin, int kind) {
  value.SetRange(std::make_unique<data::ControlRange<T>>(minimum, maximum, origin, kind));
}

// Bounds the value linearly between minimum and maximum, with its origin.
template <typename T>
void SetLinearRange(data::DataValue<T>& value, T minimum, T maximum, T origin) {
  SetScaledRange(value, minimum, maximum, origin, data::ControlRange<T>::Linear);
}

// Declares a value of per-item state that is saved with its file: never recorded for undo
// unless a setter forces it, but part of every serialised tree.
template <typename T>
data::DataValue<T>* DeclareSavedValue(data::DataGroup& group, const char* name, T defaultValue,
                                      const char* description) {
  return group.AddValue<T>(name, std::move(defaultValue), description, true, false);
}

}  // namespace velmor::tidewheel::model
