#include "engine/ParameterPathTree.h"

#include <algorithm>
#include <utility>

#include "velmor/data/DataGroup.h"
#include "velmor/data/DataValueBase.h"

namespace velmor::tidewheel::engine {
namespace {

// A hosted plug-in's parameters are not part of the model's fixed shape.
constexpr std::string_view kPluginGroupName = "plugin";

void CollectOfChild(const ParameterPathTree& node, const data::DataGroup& child, std::int32_t index,
                    std::vector<data::Id>& ids) {
  if (child.GetName() == kPluginGroupName) return;
  const auto matching = std::find_if(node.children.begin(), node.children.end(),
                                     [&child](const ParameterPathTree& candidate) { return candidate.name == child.GetName(); });
  if (matching == node.children.end() || matching->excludedIndices.contains(index)) return;
  for (const std::string& valueName : matching->valueNames) {
    if (const data::DataValueBase* value = child.GetValue(valueName)) ids.push_back(value->GetId());
  }
  if (!matching->children.empty()) CollectAutomatableParameterIds(*matching, child, ids);
}

}  // namespace

ParameterPathTree::ParameterPathTree(std::string name, std::vector<ParameterPathTree> children)
    : name(std::move(name)), children(std::move(children)) {}

ParameterPathTree::ParameterPathTree(std::string name, std::vector<std::string> valueNames)
    : name(std::move(name)), valueNames(std::move(valueNames)) {}

void CollectAutomatableParameterIds(const ParameterPathTree& node, const data::DataGroup& group,
                                    std::vector<data::Id>& ids) {
  group.ForEachChild([&](const data::DataGroup& child, unsigned index) {
    CollectOfChild(node, child, static_cast<std::int32_t>(index), ids);
  });
}

void CollectAutomatableParameterIdsOfChild(const ParameterPathTree& node, const data::DataGroup& child,
                                           std::vector<data::Id>& ids) {
  const data::DataGroup* parent = child.GetParent();
  CollectOfChild(node, child, parent != nullptr ? parent->GetChildIndex(child) : -1, ids);
}

}  // namespace velmor::tidewheel::engine
