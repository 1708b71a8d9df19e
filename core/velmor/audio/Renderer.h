#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "velmor/audio/AudioGraph.h"
#include "velmor/audio/ChannelSet.h"
#include "velmor/audio/Connection.h"
#include "velmor/audio/CrossfadingDelayLine.h"
#include "velmor/audio/Event.h"
#include "velmor/audio/EventBufferTable.h"
#include "velmor/audio/GainRamp.h"
#include "velmor/audio/Node.h"
#include "velmor/thread/HighPerformanceThreadPool.h"

namespace velmor::audio {

// Where the fades-complete function runs: on the render thread that completed a cycle, or on
// the owner's thread when a plan with unfinished fades is destroyed.
enum class FadesCompletedOn { RenderThread, OwnerThread };

// One execution plan of a Graph (AudioGraph.h describes the design).
//
// Build runs on the owner's thread while the previous plan may still render; it allocates every
// buffer, list and delay line the plan needs. The owner then hands the plan to the audio side,
// which runs cycles: ResetForCycle, QueueRootJobs onto the "Audio Graph" pool, and, from the
// render-complete function on the worker that ends the cycle, GetGraphOutput. Between two cycles
// (no job running) the audio side may call SetNodeEnabled. A cycle allocates, locks and logs
// nothing. Delay lines that a running plan shares with this one are changed only by this plan's
// first ResetForCycle, when the previous plan no longer runs.
class Renderer {
 public:
  struct FadeSets {
    std::unordered_set<Connection, ConnectionHash> fadeInConnections;
    std::unordered_set<Connection, ConnectionHash> fadeOutConnections;
    std::vector<std::shared_ptr<Node>> fadeInNodes;
    std::vector<std::shared_ptr<Node>> fadeOutNodes;
    // Called once per plan when all its fades have finished (may be empty).
    std::function<void(FadesCompletedOn)> fadesCompleteFunction;
  };

  struct InputMix {
    std::uint64_t destination;
    std::uint64_t source;
  };
  struct OutputCopy {
    std::uint64_t source;
    std::uint64_t destination;
  };
  struct FadeEntry {
    std::uint64_t buffer;
    GainRamp ramp;
  };
  // A latency-compensation line applied to a buffer before the mixing; it drops out once it
  // has settled at delay 0.
  struct DelayEntry {
    std::uint64_t buffer;
    std::shared_ptr<CrossfadingDelayLine> line;
    bool active = true;
  };
  struct NodeEntry {
    std::shared_ptr<Node> node;
    std::vector<Event>* ownEvents = nullptr;  // in the plan's event table; null without a set
    std::vector<const std::vector<Event>*> eventSources;
  };

  // A chain of nodes that run one after another, in place on one channel set.
  class Job : public thread::HighPerformanceThreadPool::Job {
   public:
    Job(Renderer& renderer, std::uint64_t index);
    // Render thread: one cycle's work in a fixed order (delays, mixes, silence marks, clears,
    // nodes, silence bits, copies, fades). Always done.
    int run() override;

    const std::uint64_t index;
    std::vector<NodeEntry> nodes;
    std::map<std::int32_t, std::uint64_t> nodeIndex;
    std::vector<std::uint64_t> channelBuffers;
    std::vector<std::uint64_t> clearBuffers;
    std::vector<InputMix> mixInputs;
    std::vector<OutputCopy> outputCopies;
    std::vector<FadeEntry> fades;
    std::vector<DelayEntry> delays;  // in increasing buffer order

   private:
    void ApplyDelays();
    void MixInput(const InputMix& mix);
    void RenderNodes(ChannelSet& channels);
    void SilenceNode(ChannelSet& channels);
    void CopyOutputs();
    void CollectEvents(NodeEntry& entry);

    Renderer& renderer_;
  };

  // Depends on every terminal job; its run checks the fades, its finish calls the owner.
  class RenderCompleteJob : public thread::HighPerformanceThreadPool::Job {
   public:
    RenderCompleteJob() : Job("completion_handler") {}
    int run() override;
    void OnFinished() override;

    std::function<void()> runFunction;
    std::function<void()> finishedFunction;
  };

  Renderer();
  // Owner's thread, once no cycle runs: tells the owner of fades that never finished.
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Owner's thread: builds the plan of the graph, writing the nodes' clusters, the input
  // latencies and the connection delays back into it. events must outlive the plan (its node
  // input lists are rendered from). Problems are logged (ERROR with the error hook) and the plan
  // is built all the same.
  void Build(Graph& graph, FadeSets fades, EventBufferTable& events, std::uint64_t framesPerBlock, double sampleRate,
             std::function<void()> renderComplete);

  // Audio side, between cycles: rearms every job and clears the silence bits; the first call
  // also applies the plan's delay-line changes.
  void ResetForCycle();
  // Audio side: pushes the root jobs (the complete job alone when there are no jobs) onto the
  // pool and wakes its workers.
  void QueueRootJobs(thread::HighPerformanceThreadPool& pool);
  // Audio side, between cycles: the output channels of a graph output node; for any other id an
  // ERROR line (through the real-time log) and an empty set.
  ChannelSet GetGraphOutput(std::int32_t nodeId);
  // Audio side, between cycles. An unknown id gives an ERROR line and changes nothing.
  void SetNodeEnabled(bool enabled, std::int32_t nodeId);

  const std::vector<std::unique_ptr<Job>>& Jobs() const { return jobs_; }
  RenderCompleteJob& CompleteJob() { return completeJob_; }
  const std::vector<thread::HighPerformanceThreadPool::Job*>& RootJobs() const { return rootJobs_; }
  const std::map<std::int32_t, std::vector<std::uint64_t>>& GraphInputBuffers() const { return graphInputBuffers_; }
  const std::map<std::int32_t, std::vector<std::uint64_t>>& GraphOutputBuffers() const { return graphOutputBuffers_; }
  std::uint64_t BufferCount() const { return silenceBits_.size(); }
  std::uint64_t FramesPerBlock() const { return framesPerBlock_; }
  // The samples of buffer b (framesPerBlock of them).
  float* Buffer(std::uint64_t b) { return samples_.data() + b * framesPerBlock_; }
  bool IsSilent(std::uint64_t b) const { return silenceBits_[b] != 0; }
  void SetSilent(std::uint64_t b, bool silent) { silenceBits_[b] = silent ? 1 : 0; }

 private:
  class JobBuilder;

  // A delay-line change decided by Build, applied by the first ResetForCycle: history (when
  // set) is the line this one replaces, whose frames it takes over.
  struct DelayChange {
    std::shared_ptr<CrossfadingDelayLine> line;
    std::shared_ptr<CrossfadingDelayLine> history;
    std::uint64_t maxDelay;
    std::uint64_t blockSize;
    std::uint64_t targetDelay;
  };

  void LinkJobs();
  void CheckFadesComplete();
  void ApplyDelayChanges();

  RenderCompleteJob completeJob_;
  std::map<std::int32_t, std::vector<std::uint64_t>> graphInputBuffers_;
  std::map<std::int32_t, std::vector<std::uint64_t>> graphOutputBuffers_;
  std::vector<float> samples_;
  std::uint64_t framesPerBlock_ = 0;
  // One byte per buffer, so that concurrent jobs never share a memory location.
  std::vector<std::uint8_t> silenceBits_;
  std::vector<std::unique_ptr<Job>> jobs_;
  std::vector<thread::HighPerformanceThreadPool::Job*> rootJobs_;
  std::vector<Job*> terminalJobs_;
  std::unordered_map<std::int32_t, Job*> jobOfNode_;
  std::function<void(FadesCompletedOn)> fadesCompleteFunction_;
  bool fadesPending_ = false;
  std::vector<DelayChange> delayChanges_;
  bool delayChangesApplied_ = false;
};

}  // namespace velmor::audio
