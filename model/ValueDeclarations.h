#pragma once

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

// Declares a value of per-item state that is saved with its file: never recorded for undo
// unless a setter forces it, but part of every serialised tree.
template <typename T>
data::DataValue<T>* DeclareSavedValue(data::DataGroup& group, const char* name, T defaultValue,
                                      const char* description) {
  return group.AddValue<T>(name, std::move(defaultValue), description, true, false);
}

}  // namespace velmor::tidewheel::model
