#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RendererTestSupport.h"
#include "render/RenderNodes.h"
#include "support/LogCapture.h"

namespace velmor::audio {
namespace {

using testing::AudioLink;
using velmor::testing::ErrorHookRecorder;
using velmor::testing::LogCapture;

class RendererBuildTest : public testing::RendererFixture {
 protected:
  std::vector<std::vector<std::int32_t>> JobNodes() const {
    std::vector<std::vector<std::int32_t>> jobs;
    for (const auto& job : renderer->Jobs()) {
      jobs.emplace_back();
      for (const auto& entry : job->nodes) jobs.back().push_back(entry.node->NodeId());
    }
    return jobs;
  }
  const Renderer::Job& JobAt(std::size_t index) const { return *renderer->Jobs().at(index); }
};

using Jobs = std::vector<std::vector<std::int32_t>>;
using Buffers = std::vector<std::uint64_t>;

TEST_F(RendererBuildTest, ChainOfEqualWidthBecomesOneJobWorkingInPlace) {
  AddGain(0, {0, 2, 0, 0});  // source
  AddGain(1);                // EQ
  AddGain(2);                // filter
  AddGain(3);                // output node
  graph.graphOutputs.insert(3);
  ConnectStereo(0, 1);
  ConnectStereo(1, 2);
  ConnectStereo(2, 3);
  Build();

  EXPECT_EQ(JobNodes(), (Jobs{{0}, {1, 2}, {3}}));
  EXPECT_EQ(JobAt(1).channelBuffers, JobAt(0).channelBuffers);
  EXPECT_EQ(JobAt(2).channelBuffers, JobAt(0).channelBuffers);
  EXPECT_EQ(renderer->GraphOutputBuffers().at(3), JobAt(0).channelBuffers);
  EXPECT_EQ(renderer->BufferCount(), 2u);
  for (const auto& job : renderer->Jobs()) {
    EXPECT_TRUE(job->outputCopies.empty());
    EXPECT_TRUE(job->mixInputs.empty());
  }
  EXPECT_EQ(renderer->RootJobs(), (std::vector<thread::HighPerformanceThreadPool::Job*>{renderer->Jobs()[0].get()}));
  EXPECT_EQ(JobAt(2).dependents, (std::vector<thread::HighPerformanceThreadPool::Job*>{&renderer->CompleteJob()}));
  EXPECT_EQ(JobAt(2).name, "Renderer Job 2");
  EXPECT_EQ(renderer->CompleteJob().pendingPrerequisites.load(), 1);
  // The jobs are the nodes' clusters.
  EXPECT_NE(graph.ToJson().find(R"({"id": 2,"label": "N2","cluster": "1"})"), std::string::npos);
}

TEST_F(RendererBuildTest, LaterConsumersAndConsumersOfGraphOutputsGetCopies) {
  for (const bool sourceIsOutput : {false, true}) {
    SCOPED_TRACE(sourceIsOutput);
    graph = Graph();
    AddGain(0, {0, 2, 0, 0});
    AddGain(1);
    AddGain(2);
    if (sourceIsOutput) graph.graphOutputs.insert(0);
    ConnectStereo(0, 1);
    ConnectStereo(0, 2);
    Build();
    ASSERT_EQ(JobNodes(), (Jobs{{0}, {1}, {2}}));
    const Buffers own = JobAt(0).channelBuffers;
    EXPECT_EQ(JobAt(0).outputCopies.size(), sourceIsOutput ? 4u : 2u);
    EXPECT_EQ(JobAt(1).channelBuffers == own, !sourceIsOutput);
    EXPECT_NE(JobAt(2).channelBuffers, own);
    EXPECT_EQ(JobAt(0).outputCopies.back().source, own[1]);
    EXPECT_EQ(JobAt(0).outputCopies.back().destination, JobAt(2).channelBuffers[1]);
  }
}

TEST_F(RendererBuildTest, MixingNodeHeadsAJobAndMixesFurtherInputsOfAPort) {
  AddGain(0, {0, 2, 0, 0});
  AddGain(1, {0, 2, 0, 0});
  AddGain(2);  // mixes both sources on its ports 0 and 1
  AddGain(3);  // fused behind the mixer
  AddGain(4, {2, 0, 0, 0});  // final node without outputs
  ConnectStereo(0, 2);
  ConnectStereo(1, 2);
  ConnectStereo(2, 3);
  ConnectStereo(3, 4);
  Build();

  ASSERT_EQ(JobNodes(), (Jobs{{0}, {1}, {2, 3, 4}}));
  const Renderer::Job& mix = JobAt(2);
  EXPECT_EQ(mix.channelBuffers, JobAt(0).channelBuffers);
  ASSERT_EQ(mix.mixInputs.size(), 2u);
  EXPECT_EQ(mix.mixInputs[0].destination, JobAt(0).channelBuffers[0]);
  EXPECT_EQ(mix.mixInputs[0].source, JobAt(1).channelBuffers[0]);
  EXPECT_EQ(mix.prerequisites.size(), 2u);
  EXPECT_EQ(renderer->RootJobs().size(), 2u);
}

TEST_F(RendererBuildTest, LatencyIsCompensatedByDelayLinesThatFadeOutWhenNotNeeded) {
  struct Case {
    double latency;
    std::uint64_t maxDelay;
  };
  for (const Case c : {Case{300, 1024}, Case{1024, 2048}}) {
    SCOPED_TRACE(c.latency);
    graph = Graph();
    auto late = Add<render::LatencyNode>(0, 2);
    late->SetParameterImmediately(1, c.latency);
    AddGain(1, {0, 2, 0, 0});
    AddGain(2, {4, 2, 0, 0});
    ConnectStereo(0, 2);
    ConnectStereo(1, 2, 2);
    Build();
    ASSERT_EQ(JobNodes(), (Jobs{{0}, {1}, {2}}));
    const ConnectionDelay* delay = graph.GetConnectionDelay(AudioLink(1, 1, 2, 3));
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->targetDelay, static_cast<std::uint64_t>(c.latency));
    EXPECT_EQ(delay->maxDelay, c.maxDelay);
    EXPECT_EQ(graph.GetConnectionDelay(AudioLink(0, 0, 2, 0)), nullptr);
    EXPECT_EQ(JobAt(2).delays.size(), 2u);
    EXPECT_EQ(graph.GetInputLatency(2), static_cast<std::uint64_t>(c.latency));
    EXPECT_NE(graph.ToJson().find(R"("from_port": 1,"to_port": 3,"latency": )" + std::to_string(delay->targetDelay)),
              std::string::npos);
  }

  // The difference disappears: the lines stay and fade to delay 0.
  const auto line = graph.GetConnectionDelay(AudioLink(1, 0, 2, 2))->line;
  graph.graphOutputs.insert(2);
  graph.RemoveNode(0);
  logging::channel::Audio.SetVerbose(true);
  LogCapture log;
  Build();
  logging::channel::Audio.SetVerbose(false);
  EXPECT_TRUE(log.Contains(logging::channel::Audio, logging::Severity::Info,
                           "Fading out delay for connection from N1 (node id = 1, port = 0) to N2 (node id = 2, port = 2)"));
  EXPECT_EQ(graph.GetConnectionDelay(AudioLink(1, 0, 2, 2))->line, line);
  EXPECT_EQ(graph.GetConnectionDelay(AudioLink(1, 0, 2, 2))->targetDelay, 0u);
  ASSERT_EQ(JobAt(1).delays.size(), 2u);
}

TEST_F(RendererBuildTest, NodesThatCannotRenderGetNoJob) {
  auto inactive = AddGain(0, {0, 2, 0, 0});
  inactive->SetRenderActive(false);
  AddGain(1);  // only behind the inactive node
  AddGain(2, {0, 2, 0, 0});
  AddGain(3, {65, 65, 0, 0});
  AddGain(4);  // behind the wide node
  AddGain(5);  // fed by 2 and by the wide node
  ConnectStereo(0, 1);
  ConnectStereo(3, 4);
  ConnectStereo(2, 5);
  ConnectStereo(3, 5);
  LogCapture log;
  ErrorHookRecorder hook;
  Build();

  EXPECT_EQ(JobNodes(), (Jobs{{2}}));
  EXPECT_EQ(log.Messages(logging::channel::Audio, logging::Severity::Error),
            (std::vector<std::string>{"ChannelSet cannot support as many buffers, consider increasing the size of the "
                                      "statically allocated number of channels."}));
  EXPECT_EQ(hook.Calls(), 1);
  for (const std::int32_t id : {0, 1, 3, 4, 5}) EXPECT_EQ(graph.FindNode(id)->Cluster(), -1) << id;
  // The connection into the job-less node is left out: the job is terminal.
  EXPECT_EQ(JobAt(0).dependents, (std::vector<thread::HighPerformanceThreadPool::Job*>{&renderer->CompleteJob()}));
}

TEST_F(RendererBuildTest, FadesOnChangingConnections) {
  auto a = AddGain(0, {0, 2, 0, 0});
  auto b = AddGain(1);
  auto c = AddGain(2);
  ConnectStereo(0, 1);
  ConnectStereo(1, 2);
  Renderer::FadeSets fades;
  fades.fadeInConnections = {AudioLink(0, 0, 1, 0), AudioLink(1, 0, 2, 0)};
  fades.fadeOutConnections = {AudioLink(1, 1, 2, 1), AudioLink(1, 0, 2, 0)};
  fades.fadeInNodes = {a, b};  // both ends fade in: no fade on 0 → 1
  LogCapture log;
  Build(fades);

  // A fading output ends the chain.
  ASSERT_EQ(JobNodes(), (Jobs{{0}, {1}, {2}}));
  EXPECT_TRUE(JobAt(0).fades.empty());
  ASSERT_EQ(JobAt(1).fades.size(), 1u);
  EXPECT_EQ(JobAt(1).fades[0].buffer, JobAt(1).channelBuffers[1]);
  EXPECT_EQ(JobAt(1).fades[0].ramp.TargetGain(), 0.0);
  EXPECT_EQ(JobAt(1).fades[0].ramp.RemainingFrames(), 240);
  EXPECT_EQ(log.Messages(logging::channel::Audio, logging::Severity::Error),
            (std::vector<std::string>{"Can't apply both fade in and fade out at the same time"}));
}

TEST_F(RendererBuildTest, EmptyGraphsAndCyclesStillGiveAPlanThatCompletes) {
  Build();
  EXPECT_TRUE(renderer->Jobs().empty());
  EXPECT_EQ(renderer->BufferCount(), 0u);
  EXPECT_EQ(renderer->RootJobs(), (std::vector<thread::HighPerformanceThreadPool::Job*>{&renderer->CompleteJob()}));
  RunCycleInline();

  AddGain(0, {0, 2, 0, 0});
  AddGain(1);
  AddGain(2);
  AddGain(3);
  ConnectStereo(0, 1);
  ConnectStereo(1, 2);
  ConnectStereo(2, 1);
  ConnectStereo(2, 3);
  LogCapture log;
  ErrorHookRecorder hook;
  Build();
  EXPECT_EQ(log.Messages(logging::channel::Audio, logging::Severity::Error),
            (std::vector<std::string>{"Circular dependencies in the audio graph are not allowed"}));
  EXPECT_EQ(hook.Calls(), 1);
  EXPECT_EQ(JobNodes(), (Jobs{{0}}));
  StartPool(2);
  RunCycleOnPool();
}

}  // namespace
}  // namespace velmor::audio
