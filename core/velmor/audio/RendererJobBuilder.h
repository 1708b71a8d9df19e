#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "velmor/audio/Renderer.h"

namespace velmor::audio {

// Build's work, on the owner's thread: the breadth-first walk that fuses chains into jobs, then
// the wiring of every job's inputs and outputs onto the plan's buffers.
class Renderer::JobBuilder {
 public:
  JobBuilder(Renderer& renderer, Graph& graph, const FadeSets& fades, EventBufferTable& events,
             std::uint64_t framesPerBlock, double sampleRate);

  // Logs the cycles of the graph, if any, once.
  void ReportCycles() const;
  void BuildJobs();
  // Returns the job's input latency.
  std::uint64_t WireInputs(Job& job);
  void WireOutputs(Job& job, std::uint64_t latency);

  std::uint64_t BufferCount() const { return bufferCount_; }
  std::vector<DelayChange> TakeDelayChanges() { return std::move(delayChanges_); }

 private:
  // What GetInputs and GetOutputs answer about a node's render-active neighbours.
  struct Ports {
    std::set<std::int32_t> nodes;
    std::uint32_t audioCount = 0;
    std::uint32_t connectedPorts = 0;
    bool fading = false;
  };
  struct InputRecord {
    Connection connection;
    std::uint64_t buffer;
    std::uint64_t latency;
  };

  Ports GetInputs(const Node& node) const;
  Ports GetOutputs(const Node& node) const;
  // The render-active nodes on the connections into (upstream) or out of the node.
  Ports Neighbours(const Node& node, bool upstream) const;
  bool IsActive(std::int32_t nodeId) const;
  bool IsFadingIn(const Connection& c) const;
  bool IsFadingOut(const Connection& c) const;
  // Nodes wider than a channel set get no job.
  bool FitsChannelSet(const Node& node) const;
  void AddToChain(Node& node);
  void CreateJob();
  // The job holding the node, or null.
  Job* JobOf(std::int32_t nodeId) const;
  // Compensates the record's latency against the job's maximum; returns the line now on the
  // connection, or null.
  std::shared_ptr<CrossfadingDelayLine> CompensateLatency(const InputRecord& record, std::uint64_t maxLatency);
  // The connection's line, replaced by a new one (taking over its history) when it must grow.
  ConnectionDelay& LineWithCapacity(const Connection& c, std::uint64_t maxDelay);
  void AddFade(Job& job, const Connection& c, std::uint64_t buffer) const;

  Renderer& renderer_;
  Graph& graph_;
  const FadeSets& fades_;
  EventBufferTable& events_;
  std::uint64_t framesPerBlock_;
  double sampleRate_;
  std::uint64_t bufferCount_ = 0;
  std::vector<Node*> chain_;
  std::map<std::int32_t, std::uint64_t> visited_;
  std::map<std::uint64_t, std::vector<InputRecord>> pendingInputs_;
  std::map<std::int32_t, std::vector<std::pair<std::int32_t, std::uint32_t>>> eventConnections_;
  std::map<std::int32_t, Job*> jobOfNode_;
  std::vector<DelayChange> delayChanges_;
};

}  // namespace velmor::audio
