#include "velmor/audio/PassThroughNode.h"

namespace velmor::audio {

PassThroughNode::PassThroughNode(std::int32_t nodeId, std::string name)
    : Node(nodeId, std::move(name), PortLayout{2, 2, 0, 0}) {}

}  // namespace velmor::audio
