#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "velmor/data/Id.h"

namespace velmor::data {
class DataGroup;
}

namespace velmor::tidewheel::engine {

// Which values of a channel the user may automate, as a tree of group names: each node names a
// child group (by its type key) and the values of it that are automatable. A plain value: a copy
// copies every node beneath it, so each reader works on a tree of its own.
struct ParameterPathTree {
  // A node whose matched groups only lead on to `children`.
  ParameterPathTree(std::string name, std::vector<ParameterPathTree> children);
  // A node whose matched groups contribute the values named, and nothing beneath them.
  ParameterPathTree(std::string name, std::vector<std::string> valueNames);

  // The key of the child group the node matches; for a root, the channel group's name.
  std::string name;
  std::vector<ParameterPathTree> children;
  std::vector<std::string> valueNames;
  // Positions, among the siblings of the same key, of the groups the node does not match.
  std::set<std::int32_t> excludedIndices;
};

// Appends to `ids` the identifiers of the values that `node`'s children name in `group` (which
// `node` matched) and beneath it, in child order, depth first. Groups named "plugin" are left
// to the caller, which collects a hosted plug-in's parameters by its own means. Main thread.
void CollectAutomatableParameterIds(const ParameterPathTree& node, const data::DataGroup& group,
                                    std::vector<data::Id>& ids);

// The same for a single child group of a group that `node` matched, such as one inserted later.
void CollectAutomatableParameterIdsOfChild(const ParameterPathTree& node, const data::DataGroup& child,
                                           std::vector<data::Id>& ids);

}  // namespace velmor::tidewheel::engine
