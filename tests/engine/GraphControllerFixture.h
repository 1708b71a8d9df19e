#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <semaphore>
#include <string>
#include <vector>

#include "../core/velmor/audio/TestNode.h"
#include "ModelTestSupport.h"
#include "engine/GraphController.h"
#include "engine/GraphControllerAudio.h"
#include "engine/GraphControllerContext.h"
#include "engine/NodeParameterDataBindings.h"
#include "engine/SharedCommandQueue.h"
#include "model/AudioGraph.h"
#include "model/AudioNode.h"
#include "model/Project.h"
#include "model/Recording.h"
#include "velmor/audio/AudioEvents.h"
#include "velmor/data/DataValue.h"

namespace velmor::tidewheel::engine::testing {

// The model side of a test node: the values every node has and a "Gain", which binds to the
// test node's parameter of that name.
class GainModelNode : public audio::model::Node {
 public:
  GainModelNode() : Node("testGainNode", data::ALLOW_NO_CHILDREN) {
    gain = AddValue<double>("Gain", 1.0, "Gain of the test node", false, false);
  }
  data::DataValue<double>* gain;
};

// A gain test node that counts its preparations and records the events of each block it
// renders, with their frames.
class RecordingGainNode : public audio::testing::GainTestNode {
 public:
  struct Received {
    std::uint64_t block;
    std::uint64_t frame;
    std::uint64_t type;
    bool operator==(const Received&) const = default;
  };

  explicit RecordingGainNode(std::int32_t id) : GainTestNode(id, "Node " + std::to_string(id)) {
    received.reserve(256);
  }
  void Prepare(std::uint64_t frames, double rate) override {
    ++prepares;
    preparedFrames = frames;
    preparedRate = rate;
  }
  std::uint64_t GetLatency() const override { return latency; }
  void Render(audio::ChannelSet& channels, std::span<const audio::Event> events) override {
    for (const audio::Event& event : events) received.push_back({blocks, event.frameOffset, event.Type()});
    ++blocks;
    GainTestNode::Render(channels, events);
  }

  std::uint64_t latency = 0;
  int prepares = 0;
  std::uint64_t preparedFrames = 0;
  double preparedRate = 0.0;
  std::uint64_t blocks = 0;
  std::vector<Received> received;
};

inline audio::Connection AudioLink(std::int32_t from, std::uint32_t fromPort, std::int32_t to, std::uint32_t toPort) {
  return {from, fromPort, to, toPort, audio::ConnectionType::Audio};
}

// A project with its audio graph, a graph controller on the engine queues, and a render cycle
// run on the test thread the way the engine's audio side runs it: block start, "Engine.Audio",
// the own queue, then the block on the "Audio Graph" workers, waited for.
class GraphControllerFixture : public model::testing::ModelFixture {
 protected:
  static constexpr std::uint64_t kFrames = 64;
  static constexpr double kRate = 48000.0;

  GraphControllerFixture() {
    project = static_cast<model::Project*>(application->AddChild(std::make_unique<model::Project>()));
    graph = static_cast<model::AudioGraph*>(project->AddChild(std::make_unique<model::AudioGraph>()));
    controller = std::make_unique<GraphController>(queues, *application, *project, registry);
    controller->Connect();
  }
  ~GraphControllerFixture() override {
    controller->Stop();
    controller.reset();
  }

  void Start(std::uint64_t frames = kFrames, double rate = kRate) {
    controller->Start(frames, rate, [this] { blockDone.release(); }, {.maximumWorkerCount = 2, .observerFactory = {}});
  }

  // A DSP node with a model node of its own under the audio graph.
  RecordingGainNode* Register(std::int32_t id) {
    auto* model = static_cast<GainModelNode*>(graph->AddChild(std::make_unique<GainModelNode>()));
    model->NodeId().Set(id, &caller);
    models[id] = model;
    auto node = std::make_unique<RecordingGainNode>(id);
    RecordingGainNode* raw = node.get();
    controller->RegisterNode(std::move(node), *model);
    return raw;
  }
  void ConnectStereo(std::int32_t from, std::int32_t to) {
    controller->AddConnection(AudioLink(from, 0, to, 0));
    controller->AddConnection(AudioLink(from, 1, to, 1));
  }
  // Makes the nodes the graph's input and output through the model, as a project holds them.
  void MarkInputAndOutput(std::int32_t input, std::int32_t output) {
    auto* audioInput = static_cast<audio::model::AudioInput*>(graph->AddChild(std::make_unique<audio::model::AudioInput>()));
    auto graphIn = std::make_unique<audio::model::GraphInNode>();
    graphIn->NodeId().Set(input, &caller);
    audioInput->AddChild(std::move(graphIn));
    auto graphOut = std::make_unique<audio::model::GraphOutNode>();
    graphOut->NodeId().Set(output, &caller);
    graph->AddChild(std::move(graphOut));
  }

  data::DataValue<double>& GainModelNodeValue(std::int32_t id) { return *models.at(id)->gain; }
  GraphController::Audio& Audio() { return controller->GetAudio(); }
  GraphController::Context* Current() { return Audio().GetCurrentContext(); }

  // One render cycle; input channel c holds (c + 1) × (frame + 1).
  void RenderCycle() {
    std::vector<std::vector<float>> samples(6, std::vector<float>(kFrames));
    audio::ChannelSet input;
    for (std::uint64_t c = 0; c < samples.size(); ++c) {
      for (std::uint64_t i = 0; i < kFrames; ++i) samples[c][i] = static_cast<float>((c + 1) * (i + 1));
      input.channels[c] = samples[c].data();
    }
    input.channelCount = samples.size();
    input.frameCount = kFrames;
    Audio().BeginBlock();
    queues.audio.Process();
    Audio().DrainOwnQueue();
    if (Current() == nullptr) return;
    Audio().Process(input);
    blockDone.acquire();
  }
  // The main thread's turn after a cycle: the answers, then the tick.
  void MainTurn() {
    queues.main.Process();
    controller->Tick();
  }
  void Cycle() {
    RenderCycle();
    MainTurn();
  }
  std::vector<float> Output(std::int32_t nodeId, std::uint64_t channel) {
    const audio::ChannelSet set = Current()->Plan().GetGraphOutput(nodeId);
    return {set.channels[channel], set.channels[channel] + set.frameCount};
  }
  static std::vector<float> Ramp(float factor) {
    std::vector<float> ramp(kFrames);
    for (std::uint64_t i = 0; i < kFrames; ++i) ramp[i] = factor * static_cast<float>(i + 1);
    return ramp;
  }

  EngineQueues queues;
  model::Project* project = nullptr;
  model::AudioGraph* graph = nullptr;
  std::map<std::int32_t, GainModelNode*> models;
  std::unique_ptr<GraphController> controller;
  std::binary_semaphore blockDone{0};
};

}  // namespace velmor::tidewheel::engine::testing
