#include <vector>

#include "engine/GraphController.h"
#include "engine/GraphControllerAudio.h"
#include "engine/GraphControllerContext.h"
#include "model/AudioGraph.h"
#include "model/Project.h"
#include "velmor/audio/AudioEvents.h"
#include "velmor/logging/Log.h"

// The main-thread steps around an execution plan: building it, committing the graph changes
// that went into it, and the deactivation protocol that lets a rendering node leave the plans
// (transition plan with its connections fading, follow-up plan without it, reset once the
// transition plan came back).
namespace velmor::tidewheel::engine {

void GraphController::RecreateExecutionPlan() {
  if (bufferSize_ == 0) {
    VELMOR_LOG_WARNING(Engine) << "Cannot recreate an execution plan for a buffer size of zero.";
    return;
  }
  auto context = std::make_shared<Context>(static_cast<std::uint32_t>(bufferSize_), sampleRate_, graphInputNodeId_,
                                           graphOutputNodeId_);
  graph_.ForEachNode([this, &context](audio::Node& node) { context->RegisterNode(graph_.GetNode(node.NodeId()), graph_); });
  if (!pending_.connectionsAdded.empty() || !pending_.connectionsToRemove.empty() || !toDeactivate_.empty()) {
    suspended_ = true;
    // The plan may outlive the controller inside a queued command: the owners tell whether
    // anything here may still be touched.
    pending_.transitionComplete = [audio = audio_.get(), main = main_.get(), audioOwner = owners_.AudioOwner(),
                                   mainOwner = owners_.MainOwner()] {
      if (audioOwner->GetState() == thread::CommandOwner::Unavailable ||
          mainOwner->GetState() == thread::CommandOwner::Unavailable) {
        return;
      }
      audio->PushMain(&Main::OnTransitionComplete, main);
    };
  }
  // The completion runs on the worker that finishes each block.
  auto completion = [audio = audio_.get(), renderComplete = renderComplete_] {
    audio->ProcessParameterChanges();
    if (renderComplete) renderComplete();
  };
  context->Plan().Build(graph_, TakeFadeSets(), context->Events().Current(), bufferSize_, sampleRate_,
                        std::move(completion));
  owners_.PushAudio(&Audio::SetContext, audio_.get(), std::move(context));
  CommitGraphChanges();
  graph_.ForEachNode([this](audio::Node& node) { OnNodeInPlan(node); });
  PublishProcessingLatency();
}

void GraphController::PublishProcessingLatency() {
  model::AudioGraph* graph = project_.GetAudioGraph();
  if (graph == nullptr) return;
  std::uint64_t latency = 0;
  if (const audio::Node* output = graph_.FindNode(graphOutputNodeId_)) {
    latency = graph_.GetInputLatency(graphOutputNodeId_) + output->GetLatency();
  }
  const auto frames = static_cast<std::int32_t>(latency);
  if (graph->AudioProcessingLatency().Get() != frames) graph->AudioProcessingLatency().Set(frames, &GetCallerId());
}

audio::Renderer::FadeSets GraphController::TakeFadeSets() {
  audio::Renderer::FadeSets fades;
  fades.fadeInNodes = pending_.nodesAdded;
  fades.fadeOutNodes = pending_.nodesToRemove;
  fades.fadeInConnections = pending_.connectionsAdded;
  fades.fadeOutConnections = pending_.connectionsToRemove;
  // A node leaving the plans fades out through its connections.
  for (const std::uint32_t id : toDeactivate_) {
    for (const auto* connections : {&graph_.Incoming(static_cast<std::int32_t>(id)), &graph_.Outgoing(static_cast<std::int32_t>(id))}) {
      fades.fadeOutConnections.insert(connections->begin(), connections->end());
    }
  }
  if (pending_.transitionComplete) {
    fades.fadesCompleteFunction = [complete = pending_.transitionComplete](audio::FadesCompletedOn) { complete(); };
  }
  return fades;
}

void GraphController::CommitGraphChanges() {
  // After a transition plan one more plan follows; so does one after nodes left the graph,
  // which the posted plan still renders.
  dirty_ = suspended_ || !pending_.nodesToRemove.empty();
  for (const audio::Connection& connection : pending_.connectionsToRemove) graph_.Disconnect(connection);
  for (const auto& node : pending_.nodesToRemove) {
    const auto id = static_cast<std::uint32_t>(node->NodeId());
    EraseFromDeactivation(id);
    RemoveNodeWithConnections(id);
  }
  pending_ = {};
  for (const std::uint32_t id : toDeactivate_) {
    if (audio::Node* node = graph_.FindNode(static_cast<std::int32_t>(id))) node->SetRenderActive(false);
  }
  if (!deactivated_.empty()) VELMOR_LOG_ERROR(Engine) << "The set of deactivated nodes is expected to be empty.";
  std::swap(toDeactivate_, deactivated_);
  toDeactivate_.clear();
}

void GraphController::OnNodeInPlan(audio::Node& node) {
  const auto id = static_cast<std::uint32_t>(node.NodeId());
  if (node.IsRenderActive() && !node.IsLive()) {
    node.SetLive(true);
    for (Listener* listener : std::vector<Listener*>(listeners_.begin(), listeners_.end())) {
      listener->OnNodeNotification(id);
    }
  }
  const auto forward = [this, id](std::map<std::uint32_t, std::vector<audio::Event>>& waiting) {
    const auto found = waiting.find(id);
    if (found == waiting.end()) return;
    for (const audio::Event& event : found->second) owners_.PushAudio(&Audio::DispatchEvent, audio_.get(), event, id);
    waiting.erase(found);
  };
  if (node.IsRenderActive()) forward(parkedEvents_);
  forward(waitingEvents_);
}

void GraphController::OnTransitionComplete() {
  toReset_.insert(deactivated_.begin(), deactivated_.end());
  deactivated_.clear();
  suspended_ = false;
  dirty_ = true;
}

void GraphController::ResetDeactivatedNodes() {
  for (const std::uint32_t id : toReset_) {
    audio::Node* node = graph_.FindNode(static_cast<std::int32_t>(id));
    if (node == nullptr) {
      VELMOR_LOG_ERROR(Audio) << "The node must exist in order to reset it.";
      continue;
    }
    node->SetLive(false);
    node->Reset();
    const auto parked = parkedEvents_.find(id);
    if (parked == parkedEvents_.end()) continue;
    for (const audio::Event& event : parked->second) {
      if (node->HandleEvent(event)) continue;
      if (const auto* change = event.GetIf<audio::SetParameterEvent>()) ApplyDirectly(*node, change->parameterId, change->value);
    }
    parkedEvents_.erase(parked);
  }
  toReset_.clear();
}

}  // namespace velmor::tidewheel::engine
