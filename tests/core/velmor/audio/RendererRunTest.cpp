#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../device/HeapUseCount.h"
#include "RendererTestSupport.h"
#include "render/RenderNodes.h"
#include "support/LogCapture.h"
#include "velmor/audio/AudioEvents.h"

namespace velmor::audio {
namespace {

using testing::AudioLink;
using testing::GainTestNode;
using velmor::testing::LogCapture;

class RendererRunTest : public testing::RendererFixture {
 protected:
  // Input (0) → a node of the given latency (1) → mixer (2), and input → mixer's second pair.
  // Returns the latency node.
  std::shared_ptr<render::LatencyNode> BuildUnequalBranches(double latency) {
    auto late = Add<render::LatencyNode>(1, 2);
    late->SetParameterImmediately(1, latency);
    AddGain(0);
    Add<render::MixerNode>(2, 2);
    graph.graphInputs.insert(0);
    graph.graphOutputs.insert(2);
    ConnectStereo(0, 1);
    ConnectStereo(1, 2);
    ConnectStereo(0, 2, 2);
    Build();
    return late;
  }
  void FeedConstant(std::int32_t nodeId, float value) {
    for (const std::uint64_t b : renderer->GraphInputBuffers().at(nodeId)) std::fill_n(renderer->Buffer(b), kFrames, value);
  }
  static Event ParameterChange(std::uint64_t frame, double value, std::int32_t sourceId, bool tag) {
    Event event(SetParameterEvent{.parameterId = 1, .value = value, .sourceStamp = sourceId * 10, .sourceId = sourceId, .tag = tag});
    event.frameOffset = frame;
    return event;
  }
};

TEST_F(RendererRunTest, ChainsAndMixesRenderInPlaceAndDisabledNodesSilenceTheirJob) {
  auto input = AddGain(0);
  AddGain(1)->gain = 0.5;
  AddGain(2)->gain = 3.0;
  AddGain(3)->gain = 2.0;
  AddGain(4);
  graph.graphInputs.insert(0);
  graph.graphOutputs.insert(4);
  ConnectStereo(0, 1);
  ConnectStereo(1, 2);
  ConnectStereo(2, 4);
  ConnectStereo(0, 3);
  ConnectStereo(3, 4);
  Build();
  ASSERT_EQ(renderer->Jobs().size(), 4u);

  for (const std::uint64_t workers : {1u, 4u}) {
    SCOPED_TRACE(workers);
    StartPool(workers);
    const auto expect = [this](float factor) {
      for (std::uint64_t channel : {0u, 1u}) {
        const auto out = Output(4, channel);
        for (std::uint64_t i = 0; i < kFrames; ++i) ASSERT_EQ(out[i], factor * static_cast<float>(i + 1)) << i;
      }
    };
    for (const auto& [disabled, factor] : std::vector<std::pair<std::vector<std::int32_t>, float>>{
             {{}, 3.5F}, {{1}, 2.0F}, {{3}, 1.5F}, {{1, 3}, 0.0F}}) {
      for (const std::int32_t id : {1, 3}) {
        renderer->SetNodeEnabled(std::find(disabled.begin(), disabled.end(), id) == disabled.end(), id);
      }
      FeedInput(0, 1.0F);
      RunCycleOnPool();
      expect(factor);
      EXPECT_EQ(renderer->IsSilent(renderer->GraphOutputBuffers().at(4)[0]), factor == 0.0F);
    }
    pool.reset();
  }
  EXPECT_TRUE(input->IsEnabled());
}

TEST_F(RendererRunTest, EventsMergeStablyByFrameWithTheirBookkeeping) {
  AddGain(0, {0, 0, 0, 1});  // event source
  auto node = AddGain(1);
  graph.graphInputs.insert(1);
  graph.graphOutputs.insert(1);
  graph.Connect({0, 0, 1, 0, ConnectionType::Event});
  Build();
  ASSERT_EQ(renderer->Jobs().size(), 2u);

  events.Push(ParameterChange(16, 2.0, 5, true), 1);
  events.Find(0)->outputEvents[0].push_back(ParameterChange(16, 4.0, 6, false));
  events.Find(0)->outputEvents[0].push_back(ParameterChange(8, 0.5, 7, true));
  FeedConstant(1, 1.0F);
  renderer->ResetForCycle();
  for (const auto& job : renderer->Jobs()) job->run();

  const auto& merged = events.Get(1).inputEvents;
  std::vector<std::int32_t> order;
  for (const Event& event : merged) order.push_back(event.GetIf<SetParameterEvent>()->sourceId);
  EXPECT_EQ(order, (std::vector<std::int32_t>{7, 5, 6}));
  const auto out = Output(1, 0);
  EXPECT_EQ(out[7], 1.0F);
  EXPECT_EQ(out[8], 0.5F);
  EXPECT_EQ(out[16], 4.0F);  // two changes at one frame: the later one wins
  const Parameter& gain = node->Parameters()[1];
  EXPECT_EQ(gain.sourceId, 6);
  EXPECT_EQ(gain.sourceStamp, 60);
  EXPECT_FALSE(gain.tag);
}

TEST_F(RendererRunTest, ConnectionFadesRunOnceAndTellTheOwnerOnce) {
  AddGain(0);
  AddGain(1);
  graph.graphInputs.insert(0);
  graph.graphOutputs.insert(1);
  ConnectStereo(0, 1);
  std::vector<FadesCompletedOn> calls;
  Renderer::FadeSets fades;
  fades.fadeOutConnections = {AudioLink(0, 0, 1, 0), AudioLink(0, 1, 1, 1)};
  fades.fadesCompleteFunction = [&calls](FadesCompletedOn on) { calls.push_back(on); };
  Build(fades);

  std::vector<float> rendered;
  std::vector<std::size_t> callsAfterCycle;
  for (int cycle = 0; cycle < 5; ++cycle) {
    FeedConstant(0, 1.0F);
    RunCycleInline();
    const auto out = Output(1, 1);
    rendered.insert(rendered.end(), out.begin(), out.end());
    callsAfterCycle.push_back(calls.size());
  }
  // 5 ms at 48 kHz: 240 frames from full gain down to 0, then 0.
  EXPECT_GT(rendered[0], 0.99F);
  EXPECT_TRUE(std::is_sorted(rendered.rbegin(), rendered.rend()));
  EXPECT_GT(rendered[238], 0.0F);
  EXPECT_LT(rendered[239], 1e-6F);
  EXPECT_TRUE(std::all_of(rendered.begin() + 240, rendered.end(), [](float s) { return s == 0.0F; }));
  EXPECT_EQ(callsAfterCycle, (std::vector<std::size_t>{0, 0, 0, 1, 1}));
  renderer.reset();
  EXPECT_EQ(calls, (std::vector<FadesCompletedOn>{FadesCompletedOn::RenderThread}));

  // A plan destroyed before its fades ended tells the owner on the owner's thread.
  Build(fades);
  renderer.reset();
  EXPECT_EQ(calls.back(), FadesCompletedOn::OwnerThread);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(RendererRunTest, UnequalBranchesMeetAligned) {
  BuildUnequalBranches(100);
  StartPool(4);

  // The delay line fills and crossfades to its delay first.
  for (int cycle = 0; cycle < 10; ++cycle) {
    FeedConstant(0, 0.0F);
    RunCycleOnPool();
  }
  std::vector<float> rendered;
  for (int cycle = 0; cycle < 3; ++cycle) {
    FeedConstant(0, 0.0F);
    if (cycle == 0) renderer->Buffer(renderer->GraphInputBuffers().at(0)[0])[0] = 1.0F;
    RunCycleOnPool();
    const auto out = Output(2, 0);
    rendered.insert(rendered.end(), out.begin(), out.end());
  }
  std::vector<float> expected(rendered.size(), 0.0F);
  expected[100] = 2.0F;
  EXPECT_EQ(rendered, expected);
}

TEST_F(RendererRunTest, AGrowingDelayLineIsANewLineThatTakesOverTheOldHistoryWhenInstalled) {
  const auto late = BuildUnequalBranches(300);
  for (int cycle = 0; cycle < 20; ++cycle) RunCycleInline();
  const auto old = graph.GetConnectionDelay(AudioLink(0, 0, 2, 2))->line;
  ASSERT_EQ(old->GetDelay(), 300u);

  late->SetParameterImmediately(1, 1500);
  late->Prepare(kFrames, kRate);
  auto previous = std::move(renderer);
  Build();
  const ConnectionDelay& grown = *graph.GetConnectionDelay(AudioLink(0, 0, 2, 2));
  EXPECT_NE(grown.line, old);
  EXPECT_EQ(grown.maxDelay, 2048u);
  EXPECT_EQ(grown.targetDelay, 1500u);
  EXPECT_EQ(grown.line->GetDelay(), 0u);  // untouched until installed
  previous.reset();

  std::uint64_t heapUse = 0;
  {
    const device::testing::ScopedHeapUseCount heap;
    renderer->ResetForCycle();
    heapUse = heap.Count();
  }
  EXPECT_EQ(heapUse, 0u);
  EXPECT_EQ(grown.line->GetDelay(), 300u);  // the old line's state, moving on to the new target
  EXPECT_EQ(grown.line->GetTargetDelay(), 1500u);
}

TEST_F(RendererRunTest, QueriesOfUnknownNodesAreLoggedErrors) {
  AddGain(0);
  Build();
  LogCapture log;
  const ChannelSet none = renderer->GetGraphOutput(0);
  EXPECT_EQ(none.channelCount, 0u);
  EXPECT_EQ(none.frameCount, 0u);
  renderer->SetNodeEnabled(false, 9);
  EXPECT_EQ(log.Messages(logging::channel::Audio, logging::Severity::Error),
            (std::vector<std::string>{"Only nodes that are graph outputs can be queried for their output. Add the node "
                                      "you want the output from to the graph first.  Invalid node ID was: 0",
                                      "Node must exist. Invalid node id was: 9"}));
}

TEST_F(RendererRunTest, CyclesAllocateNothing) {
  AddGain(0, {0, 2, 0, 1});
  AddGain(1);
  auto late = Add<render::LatencyNode>(2, 2);
  late->SetParameterImmediately(1, 300);
  Add<render::MixerNode>(3, 2);
  AddGain(4);
  graph.graphInputs.insert(1);
  graph.graphOutputs.insert(4);
  graph.Connect({0, 0, 1, 0, ConnectionType::Event});
  ConnectStereo(1, 2);
  ConnectStereo(2, 3);
  ConnectStereo(1, 3, 2);
  ConnectStereo(3, 4);
  Renderer::FadeSets fades;
  fades.fadeInConnections = {AudioLink(3, 0, 4, 0)};
  fades.fadesCompleteFunction = [](FadesCompletedOn) {};
  Build(fades);
  RunCycleInline();

  std::uint64_t heapUse = 0;
  {
    const device::testing::ScopedHeapUseCount heap;
    for (int cycle = 0; cycle < 50; ++cycle) {
      events.Find(0)->outputEvents[0].push_back(ParameterChange(3, 0.5, 1, true));
      events.Push(ParameterChange(1, 2.0, 2, false), 1);
      FeedInput(1, 1.0F);
      RunCycleInline();
    }
    heapUse = heap.Count();
  }
  EXPECT_EQ(heapUse, 0u);
}

}  // namespace
}  // namespace velmor::audio
