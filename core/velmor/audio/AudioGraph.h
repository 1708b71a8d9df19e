#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "velmor/audio/Connection.h"
#include "velmor/audio/CrossfadingDelayLine.h"
#include "velmor/audio/EventBufferTable.h"
#include "velmor/audio/Node.h"

// The audio graph and its renderer.
//
// Graph is the topology of the real-time engine: the nodes by id and the connections between
// their ports. Its owner (the graph controller) changes it on the main thread only; the graph
// renders nothing. Renderer::Build (Renderer.h), on the same thread, turns it into a plan: render
// jobs that fuse unbroken chains of nodes, one block of shared mono buffers wired in place where
// it can be, delay lines that compensate latency between branches, and fades on connections that
// come and go. The owner hands the plan to the audio side, which runs it once per block on the
// "Audio Graph" worker pool and swaps in the next plan between two cycles. Nodes and delay lines
// are the only objects a plan shares with the graph and with other plans.

namespace velmor::audio {

// A connection's latency-compensation delay as the last build decided it. The line itself is
// shared with the plans that use it and changed only on the audio side (Renderer.h).
struct ConnectionDelay {
  std::shared_ptr<CrossfadingDelayLine> line;
  std::uint64_t maxDelay = 0;
  std::uint64_t targetDelay = 0;
  std::uint64_t blockSize = 0;
};

// Owned by the graph controller; every operation runs on its (the main) thread, without lock.
class Graph : public EventConnectionSource {
 public:
  // Stores the node under its id (replacing a node of that id and its place in the roots) and
  // appends it to the roots.
  void AddNode(std::shared_ptr<Node> node);
  // Nothing for an unknown id. Otherwise disconnects its incoming connections, then its outgoing
  // ones, always the last first, and drops the node from the roots, the graph outputs, the input
  // latencies and the nodes. The graph inputs are the owner's to change.
  void RemoveNode(std::int32_t nodeId);
  // True when the connection was added. Unknown nodes or ports out of range (audio or event
  // counts by type) give an ERROR line with the error hook and false; an existing one gives false.
  bool Connect(const Connection& connection);
  // Removes the connection; nothing when it is not stored.
  void Disconnect(const Connection& connection);
  bool ContainsConnection(const Connection& connection) const;

  bool IsGraphOutput(std::int32_t nodeId) const { return graphOutputs.contains(nodeId); }
  bool IsGraphInput(std::int32_t nodeId) const { return graphInputs.contains(nodeId); }
  // The node, or null.
  Node* FindNode(std::int32_t nodeId) const;
  // The node with the graph's share of ownership, or null.
  std::shared_ptr<Node> GetNode(std::int32_t nodeId) const;
  // The connection's delay, or null when it never needed one. Entries are never removed.
  const ConnectionDelay* GetConnectionDelay(const Connection& connection) const;
  ConnectionDelay* GetConnectionDelay(const Connection& connection);
  ConnectionDelay& SetConnectionDelay(const Connection& connection, ConnectionDelay delay);
  void SetInputLatency(std::int32_t nodeId, std::uint64_t frames) { inputLatencies_[nodeId] = frames; }
  // 0 without an entry.
  std::uint64_t GetInputLatency(std::int32_t nodeId) const;

  // Calls function(Node&) in increasing id order.
  void ForEachNode(const std::function<void(Node&)>& function) const;
  const std::vector<Node*>& Roots() const { return roots_; }
  // The connections from or into a node, in the order they were made (empty for none).
  const std::vector<Connection>& Outgoing(std::int32_t nodeId) const;
  const std::vector<Connection>& Incoming(std::int32_t nodeId) const;
  std::uint64_t CountEventConnectionsInto(std::int32_t nodeId) const override;

  // "connection from <name> (node id = <id>, port = <port>) to …" for log lines; both nodes
  // must be stored.
  std::string DescribeConnection(const Connection& connection) const;
  // The one-line JSON description of nodes (with their job as cluster) and edges.
  std::string ToJson() const;

  // Written directly by the owner when the output or input node is set or cleared.
  std::unordered_set<std::int32_t> graphOutputs;
  std::unordered_set<std::int32_t> graphInputs;

 private:
  void EraseFirstRoot(const Node* node);

  std::map<std::int32_t, std::shared_ptr<Node>> nodes_;
  std::map<std::int32_t, std::vector<Connection>> outgoing_;
  std::map<std::int32_t, std::vector<Connection>> incoming_;
  std::vector<Node*> roots_;
  std::map<Connection, ConnectionDelay> connectionDelays_;
  std::map<std::int32_t, std::uint64_t> inputLatencies_;
};

}  // namespace velmor::audio
