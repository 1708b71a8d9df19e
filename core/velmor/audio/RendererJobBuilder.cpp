#include "velmor/audio/RendererJobBuilder.h"

#include <algorithm>
#include <optional>

#include "velmor/logging/Log.h"

namespace velmor::audio {

namespace {

constexpr double kFadeSeconds = 0.005;
constexpr std::uint64_t kDelayGranule = 1024;

bool Contains(const std::vector<std::shared_ptr<Node>>& nodes, std::int32_t id) {
  return std::any_of(nodes.begin(), nodes.end(), [id](const auto& node) { return node && node->NodeId() == id; });
}

template <typename Value>
void AppendOnce(std::vector<Value>& list, Value value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

}  // namespace

Renderer::JobBuilder::JobBuilder(Renderer& renderer, Graph& graph, const FadeSets& fades, EventBufferTable& events,
                                 std::uint64_t framesPerBlock, double sampleRate)
    : renderer_(renderer),
      graph_(graph),
      fades_(fades),
      events_(events),
      framesPerBlock_(framesPerBlock),
      sampleRate_(sampleRate) {}

bool Renderer::JobBuilder::IsActive(std::int32_t nodeId) const {
  const Node* node = graph_.FindNode(nodeId);
  return node != nullptr && node->IsRenderActive();
}

Renderer::JobBuilder::Ports Renderer::JobBuilder::GetInputs(const Node& node) const { return Neighbours(node, true); }

Renderer::JobBuilder::Ports Renderer::JobBuilder::GetOutputs(const Node& node) const { return Neighbours(node, false); }

Renderer::JobBuilder::Ports Renderer::JobBuilder::Neighbours(const Node& node, bool upstream) const {
  Ports ports;
  std::set<std::uint32_t> connected;
  for (const Connection& c : upstream ? graph_.Incoming(node.NodeId()) : graph_.Outgoing(node.NodeId())) {
    const std::int32_t other = upstream ? c.sourceNode : c.destinationNode;
    if (!IsActive(other)) continue;
    ports.nodes.insert(other);
    if (c.type == ConnectionType::Audio) connected.insert(upstream ? c.destinationPort : c.sourcePort);
    if (!upstream) ports.fading = ports.fading || IsFadingIn(c) || IsFadingOut(c);
  }
  ports.audioCount = upstream ? node.Ports().audioInputs : node.Ports().audioOutputs;
  ports.connectedPorts = static_cast<std::uint32_t>(connected.size());
  return ports;
}

bool Renderer::JobBuilder::IsFadingIn(const Connection& c) const {
  return fades_.fadeInConnections.contains(c) &&
         !(Contains(fades_.fadeInNodes, c.sourceNode) && Contains(fades_.fadeInNodes, c.destinationNode));
}

bool Renderer::JobBuilder::IsFadingOut(const Connection& c) const {
  return fades_.fadeOutConnections.contains(c) &&
         !(Contains(fades_.fadeOutNodes, c.sourceNode) && Contains(fades_.fadeOutNodes, c.destinationNode));
}

bool Renderer::JobBuilder::FitsChannelSet(const Node& node) const {
  if (std::max(node.Ports().audioInputs, node.Ports().audioOutputs) <= ChannelSet::kMaxChannels) return true;
  VELMOR_LOG_ERROR(Audio) << "ChannelSet cannot support as many buffers, consider increasing the size of the "
                             "statically allocated number of channels.";
  return false;
}

void Renderer::JobBuilder::ReportCycles() const {
  // Peels the render-active nodes whose active inputs are all peeled; what remains lies on a
  // cycle or behind one, and never gets a job.
  std::map<std::int32_t, std::uint64_t> pendingInputs;
  std::vector<std::int32_t> ready;
  std::uint64_t active = 0;
  graph_.ForEachNode([&](Node& node) {
    if (!node.IsRenderActive()) return;
    ++active;
    const auto& in = graph_.Incoming(node.NodeId());
    const auto count = std::count_if(in.begin(), in.end(), [this](const Connection& c) { return IsActive(c.sourceNode); });
    pendingInputs[node.NodeId()] = static_cast<std::uint64_t>(count);
    if (count == 0) ready.push_back(node.NodeId());
  });
  std::uint64_t peeled = 0;
  while (!ready.empty()) {
    const std::int32_t id = ready.back();
    ready.pop_back();
    ++peeled;
    for (const Connection& c : graph_.Outgoing(id)) {
      if (IsActive(c.destinationNode) && --pendingInputs[c.destinationNode] == 0) ready.push_back(c.destinationNode);
    }
  }
  if (peeled < active) VELMOR_LOG_ERROR(Audio) << "Circular dependencies in the audio graph are not allowed";
}

void Renderer::JobBuilder::BuildJobs() {
  std::deque<Node*> queue(graph_.Roots().begin(), graph_.Roots().end());
  while (!queue.empty()) {
    Node* n = queue.front();
    queue.pop_front();
    if (n == nullptr) continue;
    if (!n->IsRenderActive()) {
      VELMOR_LOG_VERBOSE(Audio) << "Node (id:" << n->NodeId() << ") is skipped when creating jobs because it's inactive";
      continue;
    }
    if (!FitsChannelSet(*n)) continue;
    Node* cur = n;
    Ports in = GetInputs(*cur);
    Ports out = GetOutputs(*cur);
    Ports headIn = in;
    const auto sameInputs = [&] {
      return headIn.audioCount == in.audioCount && headIn.connectedPorts == in.connectedPorts;
    };
    const auto chainAndAdvance = [&] {
      Node* next = graph_.FindNode(*out.nodes.begin());
      ++visited_[next->NodeId()];
      AddToChain(*cur);
      headIn = in;
      cur = next;
      in = GetInputs(*cur);
      out = GetOutputs(*cur);
    };
    if (in.nodes.size() > 1 && out.nodes.size() == 1 && !graph_.IsGraphOutput(cur->NodeId())) chainAndAdvance();
    while (in.nodes.size() <= 1 && out.nodes.size() == 1 && !graph_.IsGraphOutput(cur->NodeId()) && !out.fading &&
           cur->Ports().audioInputs == cur->Ports().audioOutputs && sameInputs()) {
      chainAndAdvance();
    }
    if (chain_.empty()) {
      for (const std::int32_t d : out.nodes) ++visited_[d];
      AddToChain(*cur);
      for (const std::int32_t d : out.nodes) {
        Node* next = graph_.FindNode(d);
        if (visited_[d] == GetInputs(*next).nodes.size()) queue.push_back(next);
      }
    } else if (in.nodes.size() == 1 && out.nodes.empty() && !graph_.IsGraphOutput(cur->NodeId()) && sameInputs()) {
      AddToChain(*cur);
    } else if (visited_[cur->NodeId()] == in.nodes.size()) {
      queue.push_back(cur);
    }
    CreateJob();
  }
}

void Renderer::JobBuilder::AddToChain(Node& node) {
  chain_.push_back(&node);
  for (const Connection& c : graph_.Outgoing(node.NodeId())) {
    if (c.type == ConnectionType::Event) eventConnections_[c.destinationNode].emplace_back(c.sourceNode, c.sourcePort);
  }
}

void Renderer::JobBuilder::CreateJob() {
  auto job = std::make_unique<Job>(renderer_, renderer_.jobs_.size());
  for (Node* node : chain_) {
    const std::int32_t id = node->NodeId();
    EventBufferSet* set = events_.Find(static_cast<std::uint32_t>(id));
    job->nodeIndex[id] = job->nodes.size();
    job->nodes.push_back({graph_.GetNode(id), set != nullptr ? &set->inputEvents : nullptr, {}});
    jobOfNode_[id] = job.get();
    visited_.erase(id);
  }
  chain_.clear();
  renderer_.jobs_.push_back(std::move(job));
}

Renderer::Job* Renderer::JobBuilder::JobOf(std::int32_t nodeId) const {
  const auto found = jobOfNode_.find(nodeId);
  return found == jobOfNode_.end() ? nullptr : found->second;
}

std::uint64_t Renderer::JobBuilder::WireInputs(Job& job) {
  const Node& first = *job.nodes.front().node;
  for (const std::int32_t id : GetInputs(first).nodes) {
    // Every upstream node of a job's first node has a job of its own by construction.
    if (Job* upstream = JobOf(id)) AppendOnce<thread::HighPerformanceThreadPool::Job*>(job.prerequisites, upstream);
  }
  job.pendingPrerequisites = static_cast<std::int32_t>(job.prerequisites.size());

  std::vector<std::optional<std::uint64_t>> channels(std::max(first.Ports().audioInputs, first.Ports().audioOutputs));
  const auto& records = pendingInputs_[job.index];
  std::uint64_t maxLatency = 0;
  for (const InputRecord& record : records) maxLatency = std::max(maxLatency, record.latency);
  std::map<std::uint64_t, std::shared_ptr<CrossfadingDelayLine>> delays;
  for (const InputRecord& record : records) {
    const std::uint32_t port = record.connection.destinationPort;
    if (port >= first.Ports().audioInputs) {
      VELMOR_LOG_ERROR(Audio) << "The input port: " << port << " is not valid";
      continue;
    }
    if (!channels[port]) channels[port] = record.buffer;
    else job.mixInputs.push_back({*channels[port], record.buffer});
    if (auto line = CompensateLatency(record, maxLatency)) delays[record.buffer] = std::move(line);
  }
  for (auto& [buffer, line] : delays) job.delays.push_back({buffer, std::move(line), true});

  const bool graphInput = graph_.IsGraphInput(first.NodeId());
  for (std::uint64_t port = 0; port < channels.size(); ++port) {
    if (channels[port]) continue;
    channels[port] = bufferCount_++;
    if (port >= first.Ports().audioInputs) continue;
    if (graphInput) renderer_.graphInputBuffers_[first.NodeId()].push_back(*channels[port]);
    else job.clearBuffers.push_back(*channels[port]);
  }
  for (const auto& channel : channels) job.channelBuffers.push_back(*channel);

  for (NodeEntry& entry : job.nodes) {
    const auto sources = eventConnections_.find(entry.node->NodeId());
    if (sources == eventConnections_.end()) continue;
    for (const auto& [sourceId, port] : sources->second) {
      EventBufferSet* set = events_.Find(static_cast<std::uint32_t>(sourceId));
      if (set != nullptr && port < set->outputEvents.size()) entry.eventSources.push_back(&set->outputEvents[port]);
    }
  }
  for (const NodeEntry& entry : job.nodes) graph_.SetInputLatency(entry.node->NodeId(), maxLatency);
  return maxLatency;
}

std::shared_ptr<CrossfadingDelayLine> Renderer::JobBuilder::CompensateLatency(const InputRecord& record,
                                                                              std::uint64_t maxLatency) {
  const Connection& c = record.connection;
  const ConnectionDelay* existing = graph_.GetConnectionDelay(c);
  if (record.latency < maxLatency) {
    const std::uint64_t delay = maxLatency - record.latency;
    const std::uint64_t maxDelay = delay / kDelayGranule * kDelayGranule + kDelayGranule;
    if (existing == nullptr) {
      VELMOR_LOG_VERBOSE(Audio) << "Creating delay for " << graph_.DescribeConnection(c) << " with a maximum delay of "
                                << maxDelay;
    }
    ConnectionDelay& entry = LineWithCapacity(c, maxDelay);
    VELMOR_LOG_VERBOSE(Audio) << "Setting delay for " << graph_.DescribeConnection(c) << " to " << delay;
    entry.targetDelay = delay;
    delayChanges_.back().targetDelay = delay;
    return entry.line;
  }
  if (existing == nullptr) return nullptr;
  VELMOR_LOG_VERBOSE(Audio) << "Fading out delay for " << graph_.DescribeConnection(c);
  ConnectionDelay& entry = LineWithCapacity(c, existing->maxDelay);
  entry.targetDelay = 0;
  delayChanges_.back().targetDelay = 0;
  return entry.line;
}

ConnectionDelay& Renderer::JobBuilder::LineWithCapacity(const Connection& c, std::uint64_t maxDelay) {
  ConnectionDelay* existing = graph_.GetConnectionDelay(c);
  if (existing != nullptr && existing->maxDelay >= maxDelay && existing->blockSize >= framesPerBlock_) {
    delayChanges_.push_back({existing->line, nullptr, existing->maxDelay, existing->blockSize, existing->targetDelay});
    return *existing;
  }
  // A running plan may still use the old line: the new one is allocated here and takes over the
  // old one's frames when this plan is installed.
  ConnectionDelay grown{std::make_shared<CrossfadingDelayLine>(), maxDelay, 0, framesPerBlock_};
  std::shared_ptr<CrossfadingDelayLine> history;
  if (existing != nullptr) {
    grown.maxDelay = std::max(maxDelay, existing->maxDelay);
    grown.blockSize = std::max(framesPerBlock_, existing->blockSize);
    history = existing->line;
  }
  grown.line->Configure(0, grown.maxDelay, grown.blockSize, sampleRate_);
  delayChanges_.push_back({grown.line, std::move(history), grown.maxDelay, grown.blockSize, 0});
  return graph_.SetConnectionDelay(c, std::move(grown));
}

void Renderer::JobBuilder::WireOutputs(Job& job, std::uint64_t latency) {
  const Node& last = *job.nodes.back().node;
  for (const std::int32_t id : GetOutputs(last).nodes) {
    // Connections into job-less nodes (on or behind a cycle) are left out.
    if (Job* downstream = JobOf(id)) AppendOnce<thread::HighPerformanceThreadPool::Job*>(job.dependents, downstream);
  }
  const bool graphOutput = graph_.IsGraphOutput(last.NodeId());
  if (graphOutput) {
    const auto count = std::min<std::uint64_t>(last.Ports().audioOutputs, job.channelBuffers.size());
    renderer_.graphOutputBuffers_[last.NodeId()].assign(job.channelBuffers.begin(),
                                                        job.channelBuffers.begin() + static_cast<std::ptrdiff_t>(count));
  }
  for (const NodeEntry& entry : job.nodes) {
    // Every consumer of a graph output gets its own copy, so that the output buffers keep the
    // node's output.
    std::vector<bool> free(entry.node->Ports().audioOutputs, !graphOutput);
    for (const Connection& c : graph_.Outgoing(entry.node->NodeId())) {
      if (c.type != ConnectionType::Audio || !IsActive(c.destinationNode)) continue;
      const Job* downstream = JobOf(c.destinationNode);
      if (downstream == nullptr || c.sourcePort >= job.channelBuffers.size()) continue;
      const std::uint64_t own = job.channelBuffers[c.sourcePort];
      std::uint64_t buffer = own;
      if (free[c.sourcePort]) {
        free[c.sourcePort] = false;
      } else {
        buffer = bufferCount_++;
        job.outputCopies.push_back({own, buffer});
      }
      pendingInputs_[downstream->index].push_back({c, buffer, latency});
      AddFade(job, c, buffer);
    }
  }
}

void Renderer::JobBuilder::AddFade(Job& job, const Connection& c, std::uint64_t buffer) const {
  const bool in = IsFadingIn(c);
  const bool out = IsFadingOut(c);
  if (in && out) {
    VELMOR_LOG_ERROR(Audio) << "Can't apply both fade in and fade out at the same time";
    return;
  }
  if (!in && !out) return;
  FadeEntry fade{buffer, {}};
  fade.ramp.SetSampleRate(sampleRate_);
  fade.ramp.Start(kFadeSeconds, in ? 0.0 : 1.0, in ? 1.0 : 0.0);
  job.fades.push_back(fade);
}

}  // namespace velmor::audio
