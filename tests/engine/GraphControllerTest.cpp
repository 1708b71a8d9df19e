#include <gtest/gtest.h>

#include "GraphControllerFixture.h"
#include "support/LogCapture.h"
#include "velmor/logging/RealtimeLog.h"

namespace velmor::tidewheel::engine {
namespace {

using testing::AudioLink;
using testing::GainModelNode;
using testing::GraphControllerFixture;
using testing::RecordingGainNode;
using velmor::testing::LogCapture;

class GraphControllerTest : public GraphControllerFixture {
 protected:
  // Input 1 → gain 2 → output 3, rendering.
  void BuildChain() {
    input = Register(1);
    gain = Register(2);
    output = Register(3);
    ConnectStereo(1, 2);
    ConnectStereo(2, 3);
    MarkInputAndOutput(1, 3);
    Audio().SetInputChannels(std::make_shared<const std::vector<std::uint64_t>>(std::vector<std::uint64_t>{0, 1}));
    Start();
  }
  // Cycles until the controller builds no more plans and no transition is under way.
  void Settle() {
    for (int i = 0; i < 20; ++i) Cycle();
  }

  RecordingGainNode* input = nullptr;
  RecordingGainNode* gain = nullptr;
  RecordingGainNode* output = nullptr;
};

TEST_F(GraphControllerTest, RegisteredNodesRenderPlanAfterPlanOnTheWorkers) {
  BuildChain();
  EXPECT_EQ(controller->GetWorkerPool().GetName(), "Audio Graph");
  EXPECT_GE(controller->GetWorkerPool().GetWorkerCount(), 1u);
  Settle();
  EXPECT_EQ(Output(3, 0), Ramp(1.0F));
  EXPECT_EQ(Output(3, 1), Ramp(2.0F));
  EXPECT_TRUE(gain->IsLive());

  // A fourth node joins behind the gain through a new plan.
  RecordingGainNode* extra = Register(4);
  extra->gain = 3.0;
  controller->RemoveConnection(AudioLink(2, 0, 3, 0));
  controller->RemoveConnection(AudioLink(2, 1, 3, 1));
  ConnectStereo(2, 4);
  ConnectStereo(4, 3);
  Settle();
  EXPECT_TRUE(extra->IsLive());
  EXPECT_EQ(Output(3, 0), Ramp(3.0F));
  EXPECT_FALSE(controller->GetGraph().ContainsConnection(AudioLink(2, 0, 3, 0)));
}

TEST_F(GraphControllerTest, BoundValuesTravelAsCommandsAndReportedValuesComeBack) {
  BuildChain();
  Settle();
  GainModelNodeValue(2).Set(0.5, &caller);
  EXPECT_EQ(gain->gain, 1.0) << "a rendering node takes its values on the audio side";
  Cycle();
  EXPECT_EQ(gain->gain, 0.5);
  EXPECT_EQ(Output(3, 0), Ramp(0.5F));

  // The node reports a change of its own (an event here); the model value follows, and the
  // write goes to no node.
  controller->SendEventToNode(audio::Event(audio::SetParameterEvent{.parameterId = 1, .value = 0.25}), 2);
  Cycle();
  Cycle();
  EXPECT_EQ(GainModelNodeValue(2).Get(), 0.25);
  EXPECT_EQ(gain->gain, 0.25);
}

TEST_F(GraphControllerTest, ASwitchedOffNodeRendersThroughTheTransitionAndIsResetOnlyAfterTheFollowUpPlan) {
  BuildChain();
  Settle();
  const int resets = gain->resets;
  const int immediateSets = gain->immediateSets;
  const std::uint64_t blocks = gain->blocks;
  controller->SetNodeRenderActive(2, false);
  controller->Tick();
  EXPECT_FALSE(gain->IsRenderActive());
  GainModelNodeValue(2).Set(0.5, &caller);
  int cycles = 0;
  while (gain->resets == resets && ++cycles < 50) {
    EXPECT_EQ(gain->gain, 1.0) << "parked until the reset";
    Cycle();
  }
  ASSERT_EQ(gain->resets, resets + 1);
  EXPECT_FALSE(gain->IsLive());
  EXPECT_EQ(gain->gain, 0.5);
  EXPECT_EQ(gain->immediateSets, immediateSets + 1);
  EXPECT_GT(gain->blocks, blocks) << "rendered through the transition plan";
  const std::uint64_t blocksAtReset = gain->blocks;
  Cycle();
  EXPECT_EQ(gain->blocks, blocksAtReset);
}

TEST_F(GraphControllerTest, SwitchingANodeBackOnCancelsItsDeactivationWithoutANewPlan) {
  BuildChain();
  Settle();
  const GraphController::Context* before = Current();
  controller->SetNodeRenderActive(2, false);
  controller->SetNodeRenderActive(2, true);
  Cycle();
  EXPECT_EQ(Current(), before);
  EXPECT_TRUE(gain->IsRenderActive());
}

TEST_F(GraphControllerTest, EventsReachTheirNodeInTheirBlockAndWaitForNodesThatDoNotRenderYet) {
  BuildChain();
  Settle();
  audio::Event note(audio::NoteOnEvent{});
  note.frameOffset = 10;
  controller->SendEventToNode(note, 2);
  controller->SendEventToNode(note, 99);  // no such node: lost
  const std::uint64_t block = gain->blocks;
  Cycle();
  EXPECT_EQ(gain->received, (std::vector<RecordingGainNode::Received>{{block, 10, audio::kEventType<audio::NoteOnEvent>}}));

  RecordingGainNode* late = Register(5);
  controller->SendEventToNode(note, 5);
  ConnectStereo(1, 5);
  Settle();
  ASSERT_EQ(late->received.size(), 1u);
  EXPECT_EQ(late->received[0].type, audio::kEventType<audio::NoteOnEvent>);
}

TEST_F(GraphControllerTest, GroupedEventsWaitForTheirGroupsFlush) {
  BuildChain();
  Settle();
  controller->PushGroupedEvent(audio::Event(audio::StopAllEvent{}), 2, 7, false);
  controller->PushGroupedEvent(audio::Event(audio::StopSampleEvent{}), 2, 8, false);
  Cycle();
  EXPECT_TRUE(gain->received.empty());
  controller->PushGroupedEvent(audio::Event(audio::NoteOnEvent{}), 2, 7, true);
  Cycle();
  ASSERT_EQ(gain->received.size(), 2u);
  EXPECT_EQ(gain->received[0].type, audio::kEventType<audio::StopAllEvent>);
  EXPECT_EQ(gain->received[1].type, audio::kEventType<audio::NoteOnEvent>);
  EXPECT_EQ(Audio().GroupedEventCount(), 1u);
}

TEST_F(GraphControllerTest, TheInputChannelListPicksTheDeviceChannelsOfTheGraphInput) {
  BuildChain();
  Settle();
  using Channels = std::vector<std::uint64_t>;
  for (const auto& [channels, left, right] : std::vector<std::tuple<Channels, float, float>>{
           {{3}, 4.0F, 4.0F}, {{2, 5}, 3.0F, 6.0F}, {{}, 0.0F, 0.0F}, {{40}, 0.0F, 0.0F}}) {
    SCOPED_TRACE(channels.size());
    Audio().SetInputChannels(std::make_shared<const Channels>(channels));
    RenderCycle();
    EXPECT_EQ(Output(3, 0), Ramp(left));
    EXPECT_EQ(Output(3, 1), Ramp(right));
    MainTurn();
  }
}

TEST_F(GraphControllerTest, AnAudioConnectionInUseStaysUntilTheNextPlanWasPosted) {
  BuildChain();
  Settle();
  Register(4);
  controller->AddConnection(AudioLink(2, 0, 4, 0));
  controller->RemoveConnection(AudioLink(2, 0, 4, 0));
  EXPECT_FALSE(controller->GetGraph().ContainsConnection(AudioLink(2, 0, 4, 0))) << "no plan used it";

  controller->RemoveConnection(AudioLink(2, 1, 3, 1));
  EXPECT_TRUE(controller->GetGraph().ContainsConnection(AudioLink(2, 1, 3, 1)));
  controller->Tick();
  EXPECT_FALSE(controller->GetGraph().ContainsConnection(AudioLink(2, 1, 3, 1)));
  Settle();
  EXPECT_EQ(Output(3, 1), Ramp(0.0F));
}

TEST_F(GraphControllerTest, StartPreparesTheNodesAndAPlanNeedsABufferSize) {
  LogCapture log;
  RecordingGainNode* early = Register(1);
  Start(0, kRate);
  EXPECT_EQ(log.Messages(logging::channel::Engine, logging::Severity::Warning),
            (std::vector<std::string>{"Cannot recreate an execution plan for a buffer size of zero."}));
  RenderCycle();
  EXPECT_EQ(Current(), nullptr);

  Start();
  EXPECT_EQ(early->prepares, 2);
  EXPECT_EQ(early->preparedFrames, kFrames);
  RecordingGainNode* later = Register(2);
  EXPECT_EQ(later->prepares, 1);
  EXPECT_EQ(later->preparedRate, kRate);
  Start();
  EXPECT_EQ(early->prepares, 2) << "unchanged sizes prepare nothing";
  RenderCycle();
  EXPECT_NE(Current(), nullptr);
}

TEST_F(GraphControllerTest, BypassAppliesAtOnceToANodeThatDoesNotRender) {
  RecordingGainNode* node = Register(1);
  for (const auto& [bypass, tail, processing] : std::vector<std::tuple<bool, std::uint64_t, bool>>{
           {true, 0, false}, {false, 0, true}, {true, 100, true}}) {
    node->SetTailFrames(tail);
    models.at(1)->Bypass().Set(bypass, &caller);
    EXPECT_EQ(node->IsBypassed(), bypass);
    EXPECT_EQ(node->State() != audio::Node::ProcessingState::Off, processing);
  }
}

class RecordingConnectionListener : public GraphController::ConnectionListener {
 public:
  void OnConnectionAdded(const audio::Connection& connection) override { added.push_back(connection); }
  void OnConnectionRemoved(const audio::Connection& connection) override { removed.push_back(connection); }
  std::vector<audio::Connection> added;
  std::vector<audio::Connection> removed;
};

TEST_F(GraphControllerTest, ConnectionListenersHearOfTheirSourceNodesConnections) {
  LogCapture log;
  Register(1);
  Register(2);
  RecordingConnectionListener listener;
  controller->RegisterConnectionListener(listener, 1);
  controller->RegisterConnectionListener(listener, 1);
  controller->RegisterConnectionListener(listener, 2);
  controller->AddConnection(AudioLink(1, 0, 2, 0));
  controller->AddConnection(AudioLink(2, 0, 1, 1));
  controller->RemoveConnection(AudioLink(1, 0, 2, 0));
  EXPECT_EQ(listener.added, (std::vector<audio::Connection>{AudioLink(1, 0, 2, 0), AudioLink(2, 0, 1, 1)}));
  EXPECT_EQ(listener.removed, (std::vector<audio::Connection>{AudioLink(1, 0, 2, 0)}));
  for (int i = 0; i < 3; ++i) controller->UnregisterConnectionListener(listener);
  EXPECT_EQ(log.Messages(logging::channel::Audio, logging::Severity::Error),
            (std::vector<std::string>{"ConnectionListener can only register once for specific node connection changes.",
                                      "ConnectionListener must be registered before removing."}));
}

TEST_F(GraphControllerTest, EachDrainReportsTheBlocksChangesAndEvery255DrainsASummaryFollows) {
  BuildChain();
  Settle();
  Audio().OnParameterChanged(99, 1, 5.0);  // no such node in the plan: dropped, not counted
  Audio().ProcessParameterChanges();
  EXPECT_EQ(Audio().ChangeTotal(), 0u);
  for (int i = 1; i <= 600; ++i) {
    Audio().OnParameterChanged(2, 1, i);
    Audio().ProcessParameterChanges();
    queues.main.Process();
  }
  EXPECT_EQ(Audio().ChangeTotal(), 600u);
  EXPECT_EQ(GainModelNodeValue(2).Get(), 600.0);
  const auto [total, last] = controller->GetParameterBindings().LastSummary();
  EXPECT_GT(total, 255);
  EXPECT_EQ(static_cast<double>(total), last) << "the summary comes with the drain that completes it";
}

TEST_F(GraphControllerTest, AnUnregisteredRenderingNodeLeavesWithTheNextPlanAndIsFreedByATick) {
  BuildChain();
  Settle();
  EXPECT_EQ(controller->RetainedNodeCount(), 3u);
  controller->UnregisterNode(2);
  EXPECT_NE(controller->GetGraph().FindNode(2), nullptr) << "the plan in use renders it";
  controller->Tick();
  EXPECT_EQ(controller->GetGraph().FindNode(2), nullptr);
  EXPECT_EQ(controller->RetainedNodeCount(), 3u);
  Settle();
  EXPECT_EQ(controller->RetainedNodeCount(), 2u);
  EXPECT_EQ(Output(3, 0), Ramp(0.0F));
}

TEST_F(GraphControllerTest, TheAudioGraphsListsReachTheController) {
  int prepared = 0;
  model::testing::HandleOwner handles;
  handles.Keep(graph->GraphPreparedCallbacks.Add(&handles, [&prepared] { ++prepared; }));
  BuildChain();
  EXPECT_EQ(prepared, 1);

  graph->GenerateGraphDiagramCallbacks.Invoke();
  EXPECT_EQ(graph->GraphDiagram().Get(), controller->GetGraph().ToJson());
  EXPECT_NE(graph->GraphDiagram().Get().find("Node 2"), std::string::npos);
}

TEST_F(GraphControllerTest, ThePlanPublishesTheLatencyUpToTheGraphOutput) {
  BuildChain();
  Settle();
  EXPECT_EQ(graph->AudioProcessingLatency().Get(), 0);
  // A new node in the chain brings a plan, which takes the latencies in.
  gain->latency = 16;
  output->latency = 8;
  Register(4);
  ConnectStereo(4, 3);
  Settle();
  EXPECT_EQ(graph->AudioProcessingLatency().Get(), 24);
}

TEST_F(GraphControllerTest, ANoteOnEventSentAsJsonReachesItsNodeInTheNextBlock) {
  BuildChain();
  Settle();
  const std::string endpoint = graph->GetEndpoint(core.get()).value_or("");
  EXPECT_EQ(Send(endpoint, "NoteOnEvent", R"({"channel":1,"note":60,"node_id":2})"), model::testing::kSuccess);
  const std::uint64_t block = gain->blocks;
  Cycle();
  EXPECT_EQ(gain->received, (std::vector<RecordingGainNode::Received>{{block, 0, audio::kEventType<audio::NoteOnEvent>}}));
  EXPECT_TRUE(output->received.empty());
}

}  // namespace
}  // namespace velmor::tidewheel::engine
