#include "velmor/audio/EventBufferTable.h"

#include "velmor/audio/Node.h"
#include "velmor/logging/RealtimeLog.h"

namespace velmor::audio {
namespace {

// Constant-initialised, so a first Get on an audio thread runs no guarded initialisation.
const EventBufferSet kEmptySet;

}  // namespace

void EventBufferTable::AddNode(const Node& node, const EventConnectionSource& graph) {
  const auto nodeId = static_cast<std::uint32_t>(node.NodeId());
  if (sets_.contains(nodeId)) return;
  EventBufferSet set;
  set.inputEvents.reserve(kEventsPerSource * (graph.CountEventConnectionsInto(node.NodeId()) + 1));
  set.outputEvents.resize(node.Ports().eventOutputs);
  for (std::vector<Event>& port : set.outputEvents) port.reserve(kEventsPerSource);
  sets_.emplace(nodeId, std::move(set));
}

void EventBufferTable::Subscribe(std::uint64_t eventType, std::int32_t nodeId) {
  subscribers_[eventType].push_back(nodeId);
}

bool EventBufferTable::Push(const Event& event, std::uint32_t nodeId) {
  EventBufferSet* set = Find(nodeId);
  if (set == nullptr) return false;
  if (set->inputEvents.size() == set->inputEvents.capacity()) {
    VELMOR_LOG_REALTIME_WARNING(Audio) << "Event buffer is full so it will be reallocated on the audio thread! This "
                                          "should never happen; reconsider the buffer maximum capacity or stop "
                                          "flooding it.";
  }
  set->inputEvents.push_back(event);
  return true;
}

void EventBufferTable::PushToSubscribers(const Event& event) {
  const auto subscribers = subscribers_.find(event.Type());
  if (subscribers == subscribers_.end()) return;
  for (const std::int32_t nodeId : subscribers->second) Push(event, static_cast<std::uint32_t>(nodeId));
}

const EventBufferSet& EventBufferTable::Get(std::uint32_t nodeId) const {
  const auto found = sets_.find(nodeId);
  return found == sets_.end() ? kEmptySet : found->second;
}

EventBufferSet* EventBufferTable::Find(std::uint32_t nodeId) {
  const auto found = sets_.find(nodeId);
  return found == sets_.end() ? nullptr : &found->second;
}

}  // namespace velmor::audio
