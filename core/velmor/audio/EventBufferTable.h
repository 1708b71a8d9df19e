#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "velmor/audio/Event.h"

namespace velmor::audio {

class Node;

// One node's events of an execution plan: its input events of the current block, in the order
// pushed, and one output list per event output port.
struct EventBufferSet {
  std::vector<Event> inputEvents;
  std::vector<std::vector<Event>> outputEvents;
};

// What a table needs of the graph: how many event connections lead into a node.
class EventConnectionSource {
 public:
  virtual ~EventConnectionSource() = default;
  virtual std::uint64_t CountEventConnectionsInto(std::int32_t nodeId) const = 0;
};

// The event buffers of one execution plan, by node id, and the subscribers of broadcast event
// types. Built on the main thread (AddNode, Subscribe reserve and allocate); then used by one
// audio thread at a time, where pushing within the reserved capacity never allocates.
class EventBufferTable {
 public:
  // Events reserved per event source of a node's input, and per output port.
  static constexpr std::size_t kEventsPerSource = 150;

  // Main thread. Creates the node's set with room for kEventsPerSource × (event connections
  // into it + 1) input events and kEventsPerSource per event output port; a node id that
  // already has a set keeps it and its events.
  void AddNode(const Node& node, const EventConnectionSource& graph);
  // Main thread. Appends the node to the subscribers of the event type.
  void Subscribe(std::uint64_t eventType, std::int32_t nodeId);

  // Appends a copy of the event to the node's input events; false (nothing stored) when the table
  // has no set for the id. Beyond the reserved capacity it still stores the event, after a
  // WARNING through the real-time log, and grows the buffer (which allocates).
  bool Push(const Event& event, std::uint32_t nodeId);
  // Pushes a copy to every subscriber of the event's type, in subscription order.
  void PushToSubscribers(const Event& event);

  bool HasNode(std::uint32_t nodeId) const { return sets_.contains(nodeId); }
  // The node's set, or one shared empty set (never written) when the table has none.
  const EventBufferSet& Get(std::uint32_t nodeId) const;
  // The node's set for writing, or null when the table has none.
  EventBufferSet* Find(std::uint32_t nodeId);
  // Calls function(node id, set&) once per set, in the map's order.
  template <typename Function>
  void ForEach(Function function) {
    for (auto& [nodeId, set] : sets_) function(nodeId, set);
  }
  // Removes every set; the subscribers stay.
  void Clear() { sets_.clear(); }

 private:
  std::unordered_map<std::uint32_t, EventBufferSet> sets_;
  std::unordered_map<std::uint64_t, std::vector<std::int32_t>> subscribers_;
};

}  // namespace velmor::audio
