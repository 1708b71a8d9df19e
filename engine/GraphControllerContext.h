#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/EventManager.h"
#include "engine/GraphController.h"
#include "velmor/audio/Renderer.h"

namespace velmor::tidewheel::engine {

// One execution plan with the event buffers it renders from and the timing of its blocks. Made
// and filled on the main thread, handed whole to the audio half, used there by one render cycle
// at a time, and destroyed back on the main thread (destroying a transition plan that never
// finished its fades ends the transition then).
class GraphController::Context {
 public:
  Context(std::uint32_t bufferSize, double sampleRate, std::int32_t graphInputNodeId, std::int32_t graphOutputNodeId);

  // Main thread, before the plan is built: the node's event buffers and its entry.
  void RegisterNode(const std::shared_ptr<audio::Node>& node, const audio::Graph& graph);

  // The node of the plan, or null: the audio side's view of which nodes exist.
  audio::Node* FindNode(std::uint32_t nodeId) const;

  EventManager& Events() { return events_; }
  audio::Renderer& Plan() { return plan_; }
  std::uint32_t BufferSize() const { return events_.BufferSize(); }
  double SampleRate() const { return events_.SampleRate(); }
  std::int32_t GraphInputNodeId() const { return graphInputNodeId_; }
  std::int32_t GraphOutputNodeId() const { return graphOutputNodeId_; }

 private:
  EventManager events_;
  // Keeps every node of the graph alive while the context may be in use, the inactive ones too.
  std::unordered_map<std::uint32_t, std::shared_ptr<audio::Node>> nodes_;
  std::int32_t graphInputNodeId_;
  std::int32_t graphOutputNodeId_;
  // Last: it renders from the event buffers above and is destroyed first.
  audio::Renderer plan_;
};

}  // namespace velmor::tidewheel::engine
