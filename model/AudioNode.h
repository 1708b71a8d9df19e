#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "velmor/data/DataGroup.h"

namespace velmor::data {
template <typename T>
class DataValue;
}

namespace velmor::audio::model {

// A model node of the audio-graph branch: it stands for one real-time node of the engine's
// graph, which binds the node's bool, integer and double values to its parameters of the same
// names. Main thread only, like every group.
class Node : public data::DataGroup {
 public:
  // The plain node "node", which holds no children.
  Node();
  ~Node() override;

  data::DataValue<std::int32_t>& NodeId() const { return *nodeId_; }
  data::DataValue<bool>& Enabled() const { return *enabled_; }
  data::DataValue<bool>& Bypass() const { return *bypass_; }
  data::DataValue<bool>& RenderActive() const { return *renderActive_; }

 protected:
  // A derived node's type key and children; its values follow the four of every node.
  Node(std::string typeKey, std::vector<ChildType> childTypes);
  // The same with the derived node's own description in place of the common one.
  Node(std::string typeKey, const char* description, std::vector<ChildType> childTypes);

 private:
  data::DataValue<std::int32_t>* nodeId_;
  data::DataValue<bool>* enabled_;
  data::DataValue<bool>* bypass_;
  data::DataValue<bool>* renderActive_;
};

// A sub-graph of nodes, nested node groups and connections, with its own input and output.
// While RenderActive is false nothing below it renders.
class NodeGroup : public data::DataGroup {
 public:
  // The plain group "nodeGroup", without description, which accepts any children.
  NodeGroup();
  ~NodeGroup() override;

  data::DataValue<bool>& RenderActive() const { return *renderActive_; }

 protected:
  NodeGroup(std::string typeKey, const char* description, std::vector<ChildType> childTypes);

 private:
  data::DataValue<bool>* renderActive_;
};

// The input of the graph branch that holds it.
class GraphInNode : public Node {
 public:
  GraphInNode();
};

// The output of the graph branch that holds it.
class GraphOutNode : public Node {
 public:
  GraphOutNode();
};

// Passes its input to its output.
class PassThroughNode : public Node {
 public:
  PassThroughNode();
};

// Captures the audio passing through it into an audio cache while IsCapturing is set; its
// engine controller fills the cache and reports the fill position.
class CacheNode : public Node {
 public:
  CacheNode();

  data::DataValue<bool>& IsCapturing() const { return *isCapturing_; }
  data::DataValue<double>& Position() const { return *position_; }

 private:
  data::DataValue<bool>* isCapturing_;
  data::DataValue<double>* position_;
};

}  // namespace velmor::audio::model
