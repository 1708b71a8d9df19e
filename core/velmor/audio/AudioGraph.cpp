#include "velmor/audio/AudioGraph.h"

#include <algorithm>

#include "velmor/logging/Log.h"

namespace velmor::audio {

namespace {

const std::vector<Connection> kNoConnections;

bool Append(std::vector<Connection>& list, const Connection& connection) {
  if (std::find(list.begin(), list.end(), connection) != list.end()) return false;
  list.push_back(connection);
  return true;
}

// Removes the first equal entry and the list once it is empty; false when there was none.
bool EraseFirst(std::map<std::int32_t, std::vector<Connection>>& lists, std::int32_t key, const Connection& c,
                bool& becameEmpty) {
  becameEmpty = false;
  const auto found = lists.find(key);
  if (found == lists.end()) return false;
  auto& list = found->second;
  const auto entry = std::find(list.begin(), list.end(), c);
  if (entry == list.end()) return false;
  list.erase(entry);
  if (list.empty()) {
    lists.erase(found);
    becameEmpty = true;
  }
  return true;
}

const char* TypeName(ConnectionType type) { return type == ConnectionType::Event ? "event" : "audio"; }

}  // namespace

void Graph::AddNode(std::shared_ptr<Node> node) {
  const std::int32_t id = node->NodeId();
  if (const auto old = nodes_.find(id); old != nodes_.end()) EraseFirstRoot(old->second.get());
  roots_.push_back(node.get());
  nodes_[id] = std::move(node);
}

void Graph::RemoveNode(std::int32_t nodeId) {
  const auto found = nodes_.find(nodeId);
  if (found == nodes_.end()) return;
  // Copies: Disconnect erases the very entry it is given.
  while (incoming_.contains(nodeId)) Disconnect(Connection(incoming_.at(nodeId).back()));
  while (outgoing_.contains(nodeId)) Disconnect(Connection(outgoing_.at(nodeId).back()));
  EraseFirstRoot(found->second.get());
  graphOutputs.erase(nodeId);
  inputLatencies_.erase(nodeId);
  nodes_.erase(found);
}

bool Graph::Connect(const Connection& c) {
  Node* source = FindNode(c.sourceNode);
  Node* destination = FindNode(c.destinationNode);
  const std::string tail =
      "\nTrying to connect node: " + std::to_string(c.sourceNode) + "to: " + std::to_string(c.destinationNode);
  if (source == nullptr || destination == nullptr) {
    VELMOR_LOG_ERROR(Audio) << "Nodes must be added before we can connect them." << tail;
    return false;
  }
  const bool event = c.type == ConnectionType::Event;
  const auto outputs = event ? source->Ports().eventOutputs : source->Ports().audioOutputs;
  const auto inputs = event ? destination->Ports().eventInputs : destination->Ports().audioInputs;
  bool valid = true;
  if (c.sourcePort >= outputs) {
    VELMOR_LOG_ERROR(Audio)
        << "Can't connect from a node output that is greater than the actual number of outputs this node has." << tail;
    valid = false;
  }
  if (c.destinationPort >= inputs) {
    VELMOR_LOG_ERROR(Audio)
        << "Can't connect to a node input that is greater than the actual number of inputs this node has" << tail;
    valid = false;
  }
  if (!valid) return false;
  const bool addedOut = Append(outgoing_[c.sourceNode], c);
  const bool addedIn = Append(incoming_[c.destinationNode], c);
  EraseFirstRoot(destination);
  return addedOut || addedIn;
}

void Graph::Disconnect(const Connection& c) {
  bool becameEmpty = false;
  EraseFirst(outgoing_, c.sourceNode, c, becameEmpty);
  if (!EraseFirst(incoming_, c.destinationNode, c, becameEmpty) || !becameEmpty) return;
  if (Node* destination = FindNode(c.destinationNode)) roots_.push_back(destination);
}

bool Graph::ContainsConnection(const Connection& c) const {
  const auto& out = Outgoing(c.sourceNode);
  const auto& in = Incoming(c.destinationNode);
  return std::find(out.begin(), out.end(), c) != out.end() && std::find(in.begin(), in.end(), c) != in.end();
}

Node* Graph::FindNode(std::int32_t nodeId) const {
  const auto found = nodes_.find(nodeId);
  return found == nodes_.end() ? nullptr : found->second.get();
}

std::shared_ptr<Node> Graph::GetNode(std::int32_t nodeId) const {
  const auto found = nodes_.find(nodeId);
  return found == nodes_.end() ? nullptr : found->second;
}

const ConnectionDelay* Graph::GetConnectionDelay(const Connection& connection) const {
  const auto found = connectionDelays_.find(connection);
  return found == connectionDelays_.end() ? nullptr : &found->second;
}

ConnectionDelay* Graph::GetConnectionDelay(const Connection& connection) {
  const auto found = connectionDelays_.find(connection);
  return found == connectionDelays_.end() ? nullptr : &found->second;
}

ConnectionDelay& Graph::SetConnectionDelay(const Connection& connection, ConnectionDelay delay) {
  return connectionDelays_[connection] = std::move(delay);
}

std::uint64_t Graph::GetInputLatency(std::int32_t nodeId) const {
  const auto found = inputLatencies_.find(nodeId);
  return found == inputLatencies_.end() ? 0 : found->second;
}

void Graph::ForEachNode(const std::function<void(Node&)>& function) const {
  for (const auto& [id, node] : nodes_) function(*node);
}

const std::vector<Connection>& Graph::Outgoing(std::int32_t nodeId) const {
  const auto found = outgoing_.find(nodeId);
  return found == outgoing_.end() ? kNoConnections : found->second;
}

const std::vector<Connection>& Graph::Incoming(std::int32_t nodeId) const {
  const auto found = incoming_.find(nodeId);
  return found == incoming_.end() ? kNoConnections : found->second;
}

std::uint64_t Graph::CountEventConnectionsInto(std::int32_t nodeId) const {
  const auto& in = Incoming(nodeId);
  return static_cast<std::uint64_t>(
      std::count_if(in.begin(), in.end(), [](const Connection& c) { return c.type == ConnectionType::Event; }));
}

std::string Graph::DescribeConnection(const Connection& c) const {
  return "connection from " + FindNode(c.sourceNode)->Name() + " (node id = " + std::to_string(c.sourceNode) +
         ", port = " + std::to_string(c.sourcePort) + ") to " + FindNode(c.destinationNode)->Name() +
         " (node id = " + std::to_string(c.destinationNode) + ", port = " + std::to_string(c.destinationPort) + ")";
}

std::string Graph::ToJson() const {
  std::string nodes;
  std::string edges;
  const auto separate = [](std::string& list) {
    if (!list.empty()) list += ',';
  };
  for (const auto& [id, node] : nodes_) {
    separate(nodes);
    const std::int64_t cluster = node->Cluster();
    nodes += "{\"id\": " + std::to_string(id) + ",\"label\": \"" + node->Name() + "\",\"cluster\": \"" +
             (cluster == -1 ? std::string() : std::to_string(cluster)) + "\"";
    if (const std::uint64_t latency = node->GetLatency(); latency != 0) {
      nodes += ",\"latency\": " + std::to_string(latency);
    }
    nodes += '}';
    for (const Connection& c : Outgoing(id)) {
      separate(edges);
      edges += "{\"from\": " + std::to_string(c.sourceNode) + ",\"to\": " + std::to_string(c.destinationNode) +
               ",\"from_port\": " + std::to_string(c.sourcePort) + ",\"to_port\": " + std::to_string(c.destinationPort);
      if (const ConnectionDelay* delay = GetConnectionDelay(c)) {
        edges += ",\"latency\": " + std::to_string(delay->targetDelay);
      }
      edges += std::string(",\"type\": \"") + TypeName(c.type) + "\",\"label\": \"" + std::to_string(c.sourcePort) +
               '-' + TypeName(c.type) + '-' + std::to_string(c.destinationPort) + "\"}";
    }
  }
  return "{\"nodes\": [" + nodes + "],\"edges\": [" + edges + "]}";
}

void Graph::EraseFirstRoot(const Node* node) {
  const auto found = std::find(roots_.begin(), roots_.end(), node);
  if (found != roots_.end()) roots_.erase(found);
}

}  // namespace velmor::audio
