#include "velmor/audio/Renderer.h"

#include <algorithm>

#include "velmor/audio/RendererJobBuilder.h"
#include "velmor/logging/RealtimeLog.h"

namespace velmor::audio {

int Renderer::RenderCompleteJob::run() {
  if (runFunction) runFunction();
  return 0;
}

void Renderer::RenderCompleteJob::OnFinished() {
  if (finishedFunction) finishedFunction();
}

Renderer::Renderer() = default;

Renderer::~Renderer() {
  if (fadesPending_ && fadesCompleteFunction_) fadesCompleteFunction_(FadesCompletedOn::OwnerThread);
}

void Renderer::Build(Graph& graph, FadeSets fades, EventBufferTable& events, std::uint64_t framesPerBlock,
                     double sampleRate, std::function<void()> renderComplete) {
  fadesCompleteFunction_ = std::move(fades.fadesCompleteFunction);
  fadesPending_ = static_cast<bool>(fadesCompleteFunction_);
  rootJobs_.clear();
  terminalJobs_.clear();
  jobs_.clear();
  jobOfNode_.clear();
  graphInputBuffers_.clear();
  graphOutputBuffers_.clear();

  JobBuilder builder(*this, graph, fades, events, framesPerBlock, sampleRate);
  builder.ReportCycles();
  builder.BuildJobs();
  for (const auto& job : jobs_) {
    std::uint64_t latency = builder.WireInputs(*job);
    for (const NodeEntry& entry : job->nodes) latency += entry.node->GetLatency();
    builder.WireOutputs(*job, latency);
  }
  completeJob_.finishedFunction = std::move(renderComplete);
  LinkJobs();
  graph.ForEachNode([this](Node& node) {
    const auto found = jobOfNode_.find(node.NodeId());
    node.SetCluster(found == jobOfNode_.end() ? -1 : static_cast<std::int64_t>(found->second->index));
  });
  completeJob_.runFunction = [this] { CheckFadesComplete(); };

  delayChanges_ = builder.TakeDelayChanges();
  delayChangesApplied_ = false;
  framesPerBlock_ = framesPerBlock;
  samples_.assign(builder.BufferCount() * framesPerBlock, 0.0F);
  silenceBits_.assign(builder.BufferCount(), 0);
}

void Renderer::LinkJobs() {
  completeJob_.prerequisites.clear();
  for (const auto& job : jobs_) {
    for (const NodeEntry& entry : job->nodes) jobOfNode_[entry.node->NodeId()] = job.get();
    if (job->prerequisites.empty()) rootJobs_.push_back(job.get());
    if (job->dependents.empty()) {
      job->dependents.push_back(&completeJob_);
      terminalJobs_.push_back(job.get());
      completeJob_.prerequisites.push_back(job.get());
    }
  }
  // A plan without jobs still completes every cycle.
  if (jobs_.empty()) rootJobs_.push_back(&completeJob_);
  completeJob_.pendingPrerequisites = static_cast<std::int32_t>(terminalJobs_.size());
}

void Renderer::ResetForCycle() {
  if (!delayChangesApplied_) ApplyDelayChanges();
  for (const auto& job : jobs_) job->pendingPrerequisites.store(static_cast<std::int32_t>(job->prerequisites.size()));
  completeJob_.pendingPrerequisites.store(static_cast<std::int32_t>(terminalJobs_.size()));
  std::fill(silenceBits_.begin(), silenceBits_.end(), std::uint8_t{0});
}

void Renderer::ApplyDelayChanges() {
  // The previous plan no longer runs: the lines it shared with this one are free to change.
  // Copying into a line that Build allocated larger takes no memory.
  for (const DelayChange& change : delayChanges_) {
    if (change.history) {
      *change.line = *change.history;
      change.line->SetMaxDelay(change.maxDelay, change.blockSize);
    }
    change.line->SetTargetDelay(change.targetDelay);
  }
  delayChangesApplied_ = true;
}

void Renderer::QueueRootJobs(thread::HighPerformanceThreadPool& pool) {
  for (auto* job : rootJobs_) pool.PushJob(*job);
  pool.WakeWorkers();
}

ChannelSet Renderer::GetGraphOutput(std::int32_t nodeId) {
  ChannelSet set;
  const auto found = graphOutputBuffers_.find(nodeId);
  if (found == graphOutputBuffers_.end()) {
    VELMOR_LOG_REALTIME_ERROR(Audio) << "Only nodes that are graph outputs can be queried for their output. Add the "
                                        "node you want the output from to the graph first.  Invalid node ID was: "
                                     << nodeId;
    return set;
  }
  for (const std::uint64_t b : found->second) set.channels[set.channelCount++] = Buffer(b);
  set.frameCount = framesPerBlock_;
  return set;
}

void Renderer::SetNodeEnabled(bool enabled, std::int32_t nodeId) {
  const auto found = jobOfNode_.find(nodeId);
  if (found == jobOfNode_.end()) {
    VELMOR_LOG_REALTIME_ERROR(Audio) << "Node must exist. Invalid node id was: " << nodeId;
    return;
  }
  Job& job = *found->second;
  job.nodes[job.nodeIndex.at(nodeId)].node->SetEnabled(enabled);
}

void Renderer::CheckFadesComplete() {
  if (!fadesPending_) return;
  for (const auto& job : jobs_) {
    for (const FadeEntry& fade : job->fades) {
      if (fade.ramp.IsRamping() && fade.ramp.RemainingFrames() > 0) return;
    }
  }
  fadesPending_ = false;
  fadesCompleteFunction_(FadesCompletedOn::RenderThread);
}

}  // namespace velmor::audio
