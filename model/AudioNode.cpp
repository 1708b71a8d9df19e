#include "model/AudioNode.h"

#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::audio::model {

namespace {

using tidewheel::model::DeclareTransientValue;
using tidewheel::model::DeclareUndoableValue;

constexpr const char* kNodeDescription =
    "Base group for data groups representing a node that can be added to the audio graph data model branch";

}  // namespace

Node::Node() : Node("node", data::ALLOW_NO_CHILDREN) {}

Node::Node(std::string typeKey, std::vector<ChildType> childTypes)
    : Node(std::move(typeKey), kNodeDescription, std::move(childTypes)) {}

Node::Node(std::string typeKey, const char* description, std::vector<ChildType> childTypes)
    : DataGroup(std::move(typeKey), description, std::move(childTypes)),
      nodeId_(DeclareTransientValue(*this, "NodeId", std::int32_t{-1},
                                    "The node id of the corresponding node in the audio graph")),
      enabled_(DeclareUndoableValue(*this, "Enabled", true, "Whether or not this node is processed in the graph")),
      bypass_(
          DeclareUndoableValue(*this, "Bypass", false, "Flag to request bypassing the audio processing of this node")),
      renderActive_(
          DeclareTransientValue(*this, "RenderActive", true, "Whether or not this node is rendered in the graph")) {}

Node::~Node() = default;

NodeGroup::NodeGroup() : NodeGroup("nodeGroup", "", data::ALLOW_ANY_CHILDREN) {}

NodeGroup::NodeGroup(std::string typeKey, const char* description, std::vector<ChildType> childTypes)
    : DataGroup(std::move(typeKey), description, std::move(childTypes)),
      renderActive_(DeclareTransientValue(*this, "RenderActive", true,
                                          "Whether or not nodes under this node group is rendered in the graph")) {}

NodeGroup::~NodeGroup() = default;

GraphInNode::GraphInNode() : Node("graphIn", data::ALLOW_NO_CHILDREN) {}

GraphOutNode::GraphOutNode() : Node("out", data::ALLOW_NO_CHILDREN) {}

PassThroughNode::PassThroughNode() : Node("passThrough", data::ALLOW_NO_CHILDREN) {}

CacheNode::CacheNode()
    : Node("cacheNode", data::ALLOW_NO_CHILDREN),
      isCapturing_(DeclareTransientValue(*this, "IsCapturing", false, "Whether the node is capturing audio samples")),
      position_(DeclareTransientValue(*this, "Position", 0.0, "Fill position in samples")) {}

}  // namespace velmor::audio::model
