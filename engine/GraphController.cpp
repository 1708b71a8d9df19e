#include "engine/GraphController.h"

#include <chrono>

#include "engine/GraphControllerAudio.h"
#include "engine/GraphControllerContext.h"
#include "engine/NodeParameterDataBindings.h"
#include "model/AudioGraph.h"
#include "model/Project.h"
#include "velmor/audio/AudioEvents.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::engine {

namespace {

thread::HighPerformanceThreadPool::Configuration IdlePoolConfiguration() {
  thread::HighPerformanceThreadPool::Configuration configuration;
  configuration.minimumThreads = 1;
  configuration.maximumThreads = 1;
  configuration.priority = thread::HighPerformanceThreadPool::PriorityUnchanged;
  configuration.adjustmentIntervalMicroseconds = 32'000;
  configuration.observerFactory = [] { return std::make_unique<thread::HighPerformanceThreadPool::ThreadLifetimeObserver>(); };
  return configuration;
}

}  // namespace

bool GraphController::PendingChanges::HasChanges() const {
  return !nodesAdded.empty() || !nodesToRemove.empty() || !connectionsAdded.empty() || !connectionsToRemove.empty();
}

GraphController::GraphController(EngineQueues& queues, model::Application& application, model::Project& project,
                                 data::DataRegistry& registry)
    : queues_(queues),
      audio_(std::make_unique<Audio>(*this)),
      main_(std::make_unique<Main>(*this)),
      owners_("GraphController", queues),
      application_(application),
      project_(project),
      pool_("Audio Graph", IdlePoolConfiguration()) {
  ResetIdleTimer();
  bindings_ = std::make_shared<NodeParameterDataBindings>(
      registry,
      [this](std::uint32_t parameterId, double value, std::uint32_t nodeId, std::uint32_t bindingKey) {
        SetParameter(parameterId, value, nodeId, bindingKey);
      },
      [this](const std::vector<ParameterBindingChange>& changes) {
        // Everything the listeners push for one change reaches the audio side together.
        thread::ScopedTransaction transaction(queues_.audio);
        for (Listener* listener : std::vector<Listener*>(listeners_.begin(), listeners_.end())) {
          listener->onBindingsChanged(changes);
        }
      });
}

GraphController::~GraphController() {
  ReleaseAllHandles();
  bindings_->Clear();
  pool_.Stop();
  owners_.Release();
  // The audio half goes before the nodes it listens to; the retained list frees them last.
  audio_.reset();
}

void GraphController::Start(std::uint64_t bufferSize, double sampleRate, std::function<void()> renderComplete,
                            WorkerSetup setup) {
  if (bufferSize != bufferSize_ || sampleRate != sampleRate_) {
    graph_.ForEachNode([bufferSize, sampleRate](audio::Node& node) { node.Prepare(bufferSize, sampleRate); });
  }
  bufferSize_ = bufferSize;
  sampleRate_ = sampleRate;
  renderComplete_ = std::move(renderComplete);
  RecreateExecutionPlan();
  thread::HighPerformanceThreadPool::Configuration configuration;
  configuration.minimumThreads = 1;
  configuration.maximumThreads = setup.maximumWorkerCount;
  configuration.priority = thread::HighPerformanceThreadPool::PriorityTimeCritical;
  configuration.adjustmentIntervalMicroseconds = 100'000;
  configuration.observerFactory = std::move(setup.observerFactory);
  pool_.Stop();
  pool_.Start(std::move(configuration));
  if (model::AudioGraph* graph = project_.GetAudioGraph()) graph->GraphPreparedCallbacks.Invoke();
}

void GraphController::Stop() {
  pool_.Stop();
  // The context goes back to this thread; no plan renders any node from here on, so what the
  // pending changes and deactivations still wait for is done now.
  audio_->TakeCurrentContext().reset();
  for (const audio::Connection& connection : pending_.connectionsToRemove) graph_.Disconnect(connection);
  for (const auto& node : pending_.nodesToRemove) {
    EraseFromDeactivation(static_cast<std::uint32_t>(node->NodeId()));
    RemoveNodeWithConnections(static_cast<std::uint32_t>(node->NodeId()));
  }
  pending_ = {};
  for (const std::uint32_t id : toDeactivate_) {
    if (audio::Node* node = graph_.FindNode(static_cast<std::int32_t>(id))) node->SetRenderActive(false);
  }
  toReset_.insert(toDeactivate_.begin(), toDeactivate_.end());
  toReset_.insert(deactivated_.begin(), deactivated_.end());
  toDeactivate_.clear();
  deactivated_.clear();
  ResetDeactivatedNodes();
  suspended_ = false;
  dirty_ = true;
  graph_.ForEachNode([](audio::Node& node) {
    node.SkipRamps();
    node.SetLive(false);
  });
  bufferSize_ = 0;
  sampleRate_ = 0.0;
}

void GraphController::Tick() {
  if (!suspended_ && (pending_.HasChanges() || !toDeactivate_.empty() || !deactivated_.empty() ||
                      !toReset_.empty() || dirty_)) {
    RecreateExecutionPlan();
  }
  retained_.remove_if([](const std::shared_ptr<audio::Node>& node) { return node.use_count() == 1; });
  bindings_->FlushReports();
  // Commands still on their way to the audio side keep the engine awake.
  if (queues_.audio.HoldsCommands()) ResetIdleTimer();
}

std::size_t GraphController::RetainedNodeCount() const {
  return static_cast<std::size_t>(std::distance(retained_.begin(), retained_.end()));
}

void GraphController::RegisterNode(std::unique_ptr<audio::Node> node, data::DataGroup& group) {
  if (bufferSize_ != 0) node->Prepare(bufferSize_, sampleRate_);
  std::shared_ptr<audio::Node> shared = std::move(node);
  retained_.push_front(shared);
  shared->SetListener(audio_.get());
  if (shared->HasLatency()) {
    // A new latency needs a new plan; the callback runs on a rendering thread.
    shared->SetLatencyChangedCallback([this] { audio_->PushMain(&GraphController::MarkDirty, this); });
  }
  graph_.AddNode(shared);
  pending_.nodesAdded.push_back(shared);
  bindings_->BindNode(group, static_cast<std::uint32_t>(shared->NodeId()), shared->Parameters(), true);
}

void GraphController::UnregisterNode(std::uint32_t nodeId) {
  const std::shared_ptr<audio::Node> node = graph_.GetNode(static_cast<std::int32_t>(nodeId));
  if (!node) return;
  if (node->IsLive() && node->IsRenderActive()) {
    // Still rendering, and reporting to the audio half until its last plan is gone.
    pending_.nodesToRemove.push_back(node);
    return;
  }
  // A node still in a transition plan may report while it renders there.
  if (!node->IsLive()) node->SetListener(nullptr);
  EraseFromDeactivation(nodeId);
  RemoveNodeWithConnections(nodeId);
  dirty_ = true;
}

void GraphController::EraseFromDeactivation(std::uint32_t nodeId) {
  toDeactivate_.erase(nodeId);
  deactivated_.erase(nodeId);
  toReset_.erase(nodeId);
}

void GraphController::RemoveNodeWithConnections(std::uint32_t nodeId) {
  graph_.RemoveNode(static_cast<std::int32_t>(nodeId));
  graph_.graphInputs.erase(static_cast<std::int32_t>(nodeId));
  waitingEvents_.erase(nodeId);
  parkedEvents_.erase(nodeId);
}

bool GraphController::AddConnection(const audio::Connection& connection) {
  bool added = pending_.connectionsToRemove.erase(connection) != 0;
  if (!added && graph_.Connect(connection)) {
    pending_.connectionsAdded.insert(connection);
    added = true;
  }
  NotifyConnectionListeners(connection, ConnectionChange::Added);
  return added;
}

void GraphController::RemoveConnection(const audio::Connection& connection) {
  if (!graph_.ContainsConnection(connection)) return;
  switch (connection.type) {
    case audio::ConnectionType::Audio:
      // A connection no plan has used yet goes at once; one in use after the next plan.
      if (pending_.connectionsAdded.erase(connection) != 0) graph_.Disconnect(connection);
      else pending_.connectionsToRemove.insert(connection);
      break;
    case audio::ConnectionType::Event:
      graph_.Disconnect(connection);
      break;
    default:
      VELMOR_LOG_ERROR(Audio) << "Unable to remove Graph Connection of type: " << static_cast<int>(connection.type);
      break;
  }
  NotifyConnectionListeners(connection, ConnectionChange::Removed);
}

void GraphController::RegisterConnectionListener(ConnectionListener& listener, std::uint32_t nodeId) {
  for (const auto& [id, registered] : connectionListeners_) {
    if (id == nodeId && registered == &listener) {
      VELMOR_LOG_ERROR(Audio) << "ConnectionListener can only register once for specific node connection changes.";
      return;
    }
  }
  connectionListeners_.emplace(nodeId, &listener);
}

void GraphController::UnregisterConnectionListener(ConnectionListener& listener) {
  for (auto it = connectionListeners_.begin(); it != connectionListeners_.end(); ++it) {
    if (it->second == &listener) {
      connectionListeners_.erase(it);
      return;
    }
  }
  VELMOR_LOG_ERROR(Audio) << "ConnectionListener must be registered before removing.";
}

void GraphController::NotifyConnectionListeners(const audio::Connection& connection, ConnectionChange change) {
  const auto [first, last] = connectionListeners_.equal_range(static_cast<std::uint32_t>(connection.sourceNode));
  // A listener may unregister while it is told.
  std::vector<ConnectionListener*> listeners;
  for (auto it = first; it != last; ++it) listeners.push_back(it->second);
  for (ConnectionListener* listener : listeners) {
    if (change == ConnectionChange::Added) listener->OnConnectionAdded(connection);
    else listener->OnConnectionRemoved(connection);
  }
}

void GraphController::SendEventToNode(const audio::Event& event, std::uint32_t nodeId) {
  ResetIdleTimer();
  audio::Node* node = graph_.FindNode(static_cast<std::int32_t>(nodeId));
  if (node == nullptr) return;
  if (node->IsLive()) {
    owners_.PushAudio(&Audio::DispatchEvent, audio_.get(), event, nodeId);
    return;
  }
  if (node->HandleEvent(event)) return;
  // Waits until the node renders.
  ResetIdleTimer();
  waitingEvents_[nodeId].push_back(event);
}

void GraphController::SendEventFromInputThread(const audio::Event& event, std::uint32_t nodeId) {
  ResetIdleTimer();
  audio_->PushOwn(&Audio::DispatchEvent, event, nodeId);
}

void GraphController::PushGroupedEvent(const audio::Event& event, std::uint32_t nodeId, std::int32_t groupKey,
                                       bool flush) {
  audio_->PushOwn(&Audio::PushGroupedEvent, event, nodeId, groupKey, flush);
}

void GraphController::ApplyDirectly(audio::Node& node, std::uint32_t parameterId, double value) {
  if (parameterId == 0) node.ApplyBypass(value);
  else node.SetParameterImmediately(parameterId, value);
}

void GraphController::SetParameter(std::uint32_t parameterId, double value, std::uint32_t nodeId,
                                   std::uint32_t bindingKey) {
  audio::Node* node = graph_.FindNode(static_cast<std::int32_t>(nodeId));
  if (node == nullptr) return;
  if (!node->IsLive()) {
    ApplyDirectly(*node, parameterId, value);
    return;
  }
  audio::Event event(audio::SetParameterEvent{.parameterId = parameterId, .value = value});
  if (!node->IsRenderActive()) {
    // Being deactivated: applied when the node is reset.
    parkedEvents_[nodeId].push_back(event);
    return;
  }
  bindings_->CountChangeInFlight(nodeId, parameterId, bindingKey);
  owners_.PushAudio(&Audio::ApplyParameterEvent, audio_.get(), event, nodeId, bindingKey);
}

void GraphController::SetNodeEnabled(bool enabled, std::uint32_t nodeId) {
  audio::Node* node = graph_.FindNode(static_cast<std::int32_t>(nodeId));
  if (node == nullptr) return;
  if (!node->IsLive()) node->SetEnabled(enabled);
  else owners_.PushAudio(&Audio::SetNodeEnabled, audio_.get(), enabled, nodeId);
}

void GraphController::SetNodeRenderActive(std::uint32_t nodeId, bool active) {
  audio::Node* node = graph_.FindNode(static_cast<std::int32_t>(nodeId));
  if (node == nullptr) return;
  if (!node->IsLive()) {
    node->SetRenderActive(active);
    dirty_ = true;
  } else if (!active) {
    toDeactivate_.insert(nodeId);
  } else {
    node->SetRenderActive(true);
    EraseFromDeactivation(nodeId);
  }
}

void GraphController::ResetIdleTimer() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  idleDeadline_.store(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() + kIdleDelayNanoseconds);
}

}  // namespace velmor::tidewheel::engine

namespace velmor::tidewheel::engine {

bool GraphController::IsValueBound(const data::DataValueBase& value) const { return bindings_->IsValueBound(value); }

std::int32_t GraphController::FindParameterIdForValue(std::uint32_t nodeId, std::int32_t valueId) const {
  return bindings_->FindParameterIdForValue(nodeId, valueId);
}

std::int32_t GraphController::FindParameterIdForEndpoint(std::uint32_t nodeId, const std::string& path) const {
  return bindings_->FindParameterIdForEndpoint(nodeId, path);
}

}  // namespace velmor::tidewheel::engine
