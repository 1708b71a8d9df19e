#include <memory>
#include <vector>

#include "engine/GraphController.h"
#include "engine/GraphControllerAudio.h"
#include "model/Application.h"
#include "model/AudioGraph.h"
#include "model/AudioNode.h"
#include "model/Devices.h"
#include "model/Project.h"
#include "model/Recording.h"
#include "velmor/data/DataValue.h"

// What the graph controller observes of the model: the project's audio graph with its input and
// output nodes, and the devices' input selection.
namespace velmor::tidewheel::engine {

void GraphController::Connect() {
  ObserveChildren<model::AudioGraph>(project_,
                                     [this](model::AudioGraph& graph, bool added) { OnAudioGraph(graph, added); });
  ObserveChildren<model::Devices>(application_, [this](model::Devices& devices, bool added) { OnDevices(devices, added); });
}

void GraphController::OnAudioGraph(model::AudioGraph& graph, bool added) {
  if (!added) return;
  KeepHandle(graph, graph.GenerateGraphDiagramCallbacks.Add(
                        this, [this, &graph] { graph.GraphDiagram().Set(graph_.ToJson(), &GetCallerId()); }, &GetCallerId()));
  KeepHandle(graph, graph.SendNodeEventCallbacks.Add(
                        this, [this](audio::Event event, std::uint32_t nodeId) { SendEventToNode(event, nodeId); },
                        &GetCallerId()));
  const auto onInput = [this](audio::model::GraphInNode& node, bool present) {
    OnGraphEndNode(node, present, graphInputNodeId_, graph_.graphInputs);
  };
  ObserveChildren<audio::model::AudioInput>(graph, [this, onInput](audio::model::AudioInput& input, bool present) {
    if (present) ObserveChildren<audio::model::GraphInNode>(input, onInput);
  });
  ObserveChildren<audio::model::GraphOutNode>(graph, [this](audio::model::GraphOutNode& node, bool present) {
    OnGraphEndNode(node, present, graphOutputNodeId_, graph_.graphOutputs);
  });
}

void GraphController::OnGraphEndNode(const audio::model::Node& node, bool added, std::int32_t& storedId,
                                     std::unordered_set<std::int32_t>& graphSet) {
  if (added) {
    storedId = node.NodeId().Get();
    if (graph_.FindNode(storedId) != nullptr) graphSet.insert(storedId);
  } else {
    graphSet.erase(storedId);
    storedId = -1;
  }
}

void GraphController::OnDevices(model::Devices& devices, bool added) {
  if (!added) return;
  const auto onChannels = [this, &devices] { OnSelectedAudioInputChannels(devices, devices.SelectedAudioInputChannels().Get()); };
  KeepHandle(devices, devices.SelectedAudioInputChannels().AddChangedCallback(onChannels, &GetCallerId()));
  onChannels();
  const auto onInputDevice = [this, &devices] { inputDeviceSet_ = !devices.ActiveAudioInputDevice().Get().empty(); };
  KeepHandle(devices, devices.ActiveAudioInputDevice().AddChangedCallback(onInputDevice, &GetCallerId()));
  onInputDevice();
}

void GraphController::OnSelectedAudioInputChannels(model::Devices& devices, const std::vector<std::int32_t>& channels) {
  if (!devices.IsValidInputChannelSelection(channels)) return;
  auto list = std::make_shared<const std::vector<std::uint64_t>>(channels.begin(), channels.end());
  // Freed here once the audio half let go of it.
  queues_.audio.Retain(list);
  owners_.PushAudio(&Audio::SetInputChannels, audio_.get(), std::move(list));
}

}  // namespace velmor::tidewheel::engine
