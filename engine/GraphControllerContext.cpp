#include "engine/GraphControllerContext.h"

namespace velmor::tidewheel::engine {

GraphController::Context::Context(std::uint32_t bufferSize, double sampleRate, std::int32_t graphInputNodeId,
                                  std::int32_t graphOutputNodeId)
    : events_(bufferSize, sampleRate), graphInputNodeId_(graphInputNodeId), graphOutputNodeId_(graphOutputNodeId) {}

void GraphController::Context::RegisterNode(const std::shared_ptr<audio::Node>& node, const audio::Graph& graph) {
  events_.RegisterNode(*node, graph);
  nodes_.emplace(static_cast<std::uint32_t>(node->NodeId()), node);
}

audio::Node* GraphController::Context::FindNode(std::uint32_t nodeId) const {
  const auto found = nodes_.find(nodeId);
  return found == nodes_.end() ? nullptr : found->second.get();
}

}  // namespace velmor::tidewheel::engine
