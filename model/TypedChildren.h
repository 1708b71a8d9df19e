#pragma once

#include <string_view>
#include <vector>

#include "velmor/data/DataGroup.h"

namespace velmor::tidewheel::model {

// The group's children under `key` that are of class Child, in child order. A plain group
// under the key (one built by a factory that lacks the class) is left out.
template <typename Child>
std::vector<Child*> TypedChildren(const data::DataGroup& group, std::string_view key) {
  std::vector<Child*> children;
  for (data::DataGroup* child : group.GetChildren(key)) {
    if (auto* typed = dynamic_cast<Child*>(child)) children.push_back(typed);
  }
  return children;
}

}  // namespace velmor::tidewheel::model
