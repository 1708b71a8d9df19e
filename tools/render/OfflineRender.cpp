#include "render/OfflineRender.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "render/RenderNodes.h"
#include "velmor/audio/AudioEvents.h"
#include "velmor/logging/RealtimeLog.h"

namespace velmor::render {

namespace {

// Marks each worker as a real-time thread, so that its log lines are queued, never written.
class RealtimeWorker : public thread::HighPerformanceThreadPool::ThreadLifetimeObserver {
 public:
  void ThreadStarted() override { scope_.emplace(); }
  void ThreadStopped() override { scope_.reset(); }

 private:
  std::optional<logging::ScopedRealtimeThread> scope_;
};

std::string Describe(const audio::Connection& c) {
  return "connection " + std::to_string(c.sourceNode) + ":" + std::to_string(c.sourcePort) + " -> " +
         std::to_string(c.destinationNode) + ":" + std::to_string(c.destinationPort);
}

}  // namespace

void OfflineRender::ReportListener::OnParameterChanged(std::int32_t nodeId, std::uint32_t parameterId, double value) {
  const std::size_t index = count_.fetch_add(1, std::memory_order_relaxed);
  if (index < reports_.size()) reports_[index] = {nodeId, parameterId, value};
}

void OfflineRender::ReportListener::Drain(std::uint64_t block, std::vector<std::string>& lines) {
  const std::size_t count = std::min(count_.exchange(0), reports_.size());
  // Jobs run concurrently: only the order within one node is fixed.
  std::stable_sort(reports_.begin(), reports_.begin() + static_cast<std::ptrdiff_t>(count),
                   [](const Report& a, const Report& b) { return a.node < b.node; });
  for (std::size_t i = 0; i < count; ++i) {
    std::ostringstream line;
    line << "block " << block << " node " << reports_[i].node << " parameter " << reports_[i].parameter << " value "
         << reports_[i].value;
    lines.push_back(line.str());
  }
}

OfflineRender::OfflineRender(const GraphDescription& description, RenderSettings settings)
    : description_(description), settings_(settings) {}

OfflineRender::~OfflineRender() {
  if (pool_) pool_->Stop();
}

std::optional<RenderResult> OfflineRender::Run(const std::vector<ScriptAction>& script,
                                               const std::vector<std::vector<float>>& input, std::string& error) {
  if (!CreateGraph(error)) return std::nullopt;
  thread::HighPerformanceThreadPool::Configuration configuration;
  configuration.minimumThreads = configuration.maximumThreads = std::max<std::uint64_t>(settings_.workers, 1);
  configuration.observerFactory = [] { return std::make_unique<RealtimeWorker>(); };
  pool_ = std::make_unique<thread::HighPerformanceThreadPool>("Audio Graph", std::move(configuration));
  pool_->Start();
  Rebuild();
  result_.output.assign(nodes_[static_cast<std::size_t>(description_.output)]->Ports().audioOutputs, {});

  auto action = script.begin();
  for (std::uint64_t block = 0; block < settings_.blocks; ++block) {
    bool rebuild = false;
    std::vector<const ScriptAction*> parameters;
    for (; action != script.end() && action->block == block; ++action) {
      if (action->kind == ScriptAction::Kind::Parameter) parameters.push_back(&*action);
      else if (!ApplyAction(*action, rebuild, error)) return std::nullopt;
    }
    if (rebuild) Rebuild();
    for (const ScriptAction* change : parameters) {
      if (!ApplyAction(*change, rebuild, error)) return std::nullopt;
    }
    FeedInput(block, input);
    RunCycle();
    CollectOutput();
    listener_.Drain(block, result_.reports);
    logging::DrainRealtimeLog();
    if (fadesCompletedGeneration_.load() == generation_) FinishFades();
  }
  return std::move(result_);
}

bool OfflineRender::CreateGraph(std::string& error) {
  for (std::size_t id = 0; id < description_.nodes.size(); ++id) {
    const NodeDescription& described = description_.nodes[id];
    auto node = CreateNode(described.key, static_cast<std::int32_t>(id), described.channels);
    if (!node) {
      error = "node " + std::to_string(id) + ": unknown key \"" + described.key + "\"";
      return false;
    }
    // Not live yet: values are set directly, the bypass by its rule.
    for (const auto& [parameter, value] : described.parameters) {
      if (parameter == 0) node->ApplyBypass(value);
      else node->SetParameterImmediately(parameter, value);
    }
    node->Prepare(settings_.blockSize, settings_.sampleRate);
    node->SetListener(&listener_);
    graph_.AddNode(node);
    nodes_.push_back(std::move(node));
  }
  for (const audio::Connection& c : description_.connections) {
    if (!graph_.Connect(c)) {
      error = "the graph refused the " + Describe(c);
      return false;
    }
  }
  if (description_.input >= 0) graph_.graphInputs.insert(description_.input);
  graph_.graphOutputs.insert(description_.output);
  return true;
}

bool OfflineRender::ApplyAction(const ScriptAction& action, bool& rebuild, std::string& error) {
  if (action.node >= static_cast<std::int64_t>(nodes_.size())) {
    error = "script: node " + std::to_string(action.node) + " does not exist";
    return false;
  }
  switch (action.kind) {
    case ScriptAction::Kind::Parameter: {
      audio::Node& node = *nodes_[static_cast<std::size_t>(action.node)];
      if (node.IsLive()) {
        audio::Event event(audio::SetParameterEvent{.parameterId = action.parameter, .value = action.value});
        event.frameOffset = action.frame;
        events_.Push(event, static_cast<std::uint32_t>(action.node));
      } else if (action.parameter == 0) {
        node.ApplyBypass(action.value);
      } else {
        node.SetParameterImmediately(action.parameter, action.value);
      }
      return true;
    }
    case ScriptAction::Kind::Enable:
      if (nodes_[static_cast<std::size_t>(action.node)]->IsLive()) renderer_->SetNodeEnabled(action.enabled, action.node);
      else nodes_[static_cast<std::size_t>(action.node)]->SetEnabled(action.enabled);
      return true;
    case ScriptAction::Kind::Connect:
      for (const audio::Connection& c : action.connections) {
        if (!graph_.Connect(c)) {
          error = "script: the graph refused the " + Describe(c);
          return false;
        }
        fades_.fadeInConnections.insert(c);
      }
      rebuild = true;
      return true;
    case ScriptAction::Kind::Disconnect:
      for (const audio::Connection& c : action.connections) {
        if (!graph_.ContainsConnection(c)) {
          error = "script: there is no " + Describe(c);
          return false;
        }
        fades_.fadeOutConnections.insert(c);
        fadingOut_.push_back(c);
      }
      rebuild = true;
      return true;
  }
  return false;
}

void OfflineRender::Rebuild() {
  for (const auto& node : nodes_) events_.AddNode(*node, graph_);
  auto fades = fades_;
  const std::uint64_t generation = ++generation_;
  fades.fadesCompleteFunction = [this, generation](audio::FadesCompletedOn) { fadesCompletedGeneration_ = generation; };
  auto next = std::make_unique<audio::Renderer>();
  next->Build(graph_, std::move(fades), events_, settings_.blockSize, settings_.sampleRate,
              [this] { cycleDone_.release(); });
  // Installed between two cycles: the old plan no longer runs.
  renderer_ = std::move(next);
  for (const auto& node : nodes_) {
    if (node->Cluster() >= 0) node->SetLive(true);
  }
  result_.graphJson.push_back(graph_.ToJson());
}

void OfflineRender::FeedInput(std::uint64_t block, const std::vector<std::vector<float>>& input) {
  const auto found = renderer_->GraphInputBuffers().find(description_.input);
  if (found == renderer_->GraphInputBuffers().end()) return;
  const std::uint64_t frames = settings_.blockSize;
  const std::uint64_t start = block * frames;
  for (std::size_t channel = 0; channel < found->second.size(); ++channel) {
    float* buffer = renderer_->Buffer(found->second[channel]);
    std::fill_n(buffer, frames, 0.0F);
    if (channel >= input.size() || start >= input[channel].size()) continue;
    const auto available = std::min<std::uint64_t>(frames, input[channel].size() - start);
    std::copy_n(input[channel].begin() + static_cast<std::ptrdiff_t>(start), available, buffer);
  }
}

void OfflineRender::RunCycle() {
  renderer_->ResetForCycle();
  renderer_->QueueRootJobs(*pool_);
  cycleDone_.acquire();
}

void OfflineRender::CollectOutput() {
  const audio::ChannelSet output = renderer_->GetGraphOutput(description_.output);
  for (std::size_t channel = 0; channel < result_.output.size(); ++channel) {
    auto& samples = result_.output[channel];
    if (channel < output.channelCount) samples.insert(samples.end(), output.channels[channel], output.channels[channel] + output.frameCount);
    else samples.resize(samples.size() + settings_.blockSize, 0.0F);
  }
  events_.ForEach([](std::uint32_t, audio::EventBufferSet& set) {
    set.inputEvents.clear();
    for (auto& port : set.outputEvents) port.clear();
  });
}

void OfflineRender::FinishFades() {
  if (fades_.fadeInConnections.empty() && fadingOut_.empty()) return;
  for (const audio::Connection& c : fadingOut_) graph_.Disconnect(c);
  fadingOut_.clear();
  fades_ = {};
  Rebuild();
}

}  // namespace velmor::render
