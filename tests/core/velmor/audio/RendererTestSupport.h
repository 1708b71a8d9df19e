#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <semaphore>
#include <vector>

#include "TestNode.h"
#include "velmor/audio/AudioGraph.h"
#include "velmor/audio/Renderer.h"
#include "velmor/thread/HighPerformanceThreadPool.h"

namespace velmor::audio::testing {

constexpr Connection AudioLink(std::int32_t from, std::uint32_t fromPort, std::int32_t to, std::uint32_t toPort) {
  return {from, fromPort, to, toPort, ConnectionType::Audio};
}

// A graph, its event table and one plan of it, run cycle by cycle either inline on the test
// thread or on a pool of workers.
class RendererFixture : public ::testing::Test {
 protected:
  static constexpr std::uint64_t kFrames = 64;
  static constexpr double kRate = 48000.0;

  template <typename NodeType = GainTestNode, typename... Args>
  std::shared_ptr<NodeType> Add(Args&&... args) {
    auto node = std::make_shared<NodeType>(std::forward<Args>(args)...);
    graph.AddNode(node);
    return node;
  }
  std::shared_ptr<GainTestNode> AddGain(std::int32_t id, Node::PortLayout ports = {2, 2, 1, 1}) {
    return Add<GainTestNode>(id, "N" + std::to_string(id), ports);
  }
  void ConnectStereo(std::int32_t from, std::int32_t to, std::uint32_t toPort = 0) {
    graph.Connect(AudioLink(from, 0, to, toPort));
    graph.Connect(AudioLink(from, 1, to, toPort + 1));
  }
  void Build(Renderer::FadeSets fades = {}) {
    graph.ForEachNode([this](Node& node) {
      node.Prepare(kFrames, kRate);
      events.AddNode(node, graph);
    });
    renderer = std::make_unique<Renderer>();
    renderer->Build(graph, std::move(fades), events, kFrames, kRate, [this] { cycleDone.release(); });
  }
  // Every job in index order (an order that respects the dependencies), then the complete job.
  void RunCycleInline() {
    renderer->ResetForCycle();
    for (const auto& job : renderer->Jobs()) job->run();
    renderer->CompleteJob().run();
    renderer->CompleteJob().OnFinished();
    cycleDone.acquire();
    ClearEvents();
  }
  void StartPool(std::uint64_t workers) {
    thread::HighPerformanceThreadPool::Configuration configuration;
    configuration.minimumThreads = configuration.maximumThreads = workers;
    pool = std::make_unique<thread::HighPerformanceThreadPool>("Audio Graph", std::move(configuration));
    pool->Start();
  }
  void RunCycleOnPool() {
    renderer->ResetForCycle();
    renderer->QueueRootJobs(*pool);
    cycleDone.acquire();
    ClearEvents();
  }
  void ClearEvents() {
    events.ForEach([](std::int32_t, EventBufferSet& set) {
      set.inputEvents.clear();
      for (auto& port : set.outputEvents) port.clear();
    });
  }
  // Writes value × (frame + 1) into every input buffer of the node.
  void FeedInput(std::int32_t nodeId, float value) {
    for (const std::uint64_t b : renderer->GraphInputBuffers().at(nodeId)) {
      for (std::uint64_t i = 0; i < kFrames; ++i) renderer->Buffer(b)[i] = value * static_cast<float>(i + 1);
    }
  }
  std::vector<float> Output(std::int32_t nodeId, std::uint64_t channel) {
    const ChannelSet set = renderer->GetGraphOutput(nodeId);
    return {set.channels[channel], set.channels[channel] + set.frameCount};
  }

  Graph graph;
  EventBufferTable events;
  std::unique_ptr<Renderer> renderer;
  std::binary_semaphore cycleDone{0};
  std::unique_ptr<thread::HighPerformanceThreadPool> pool;
};

}  // namespace velmor::audio::testing
