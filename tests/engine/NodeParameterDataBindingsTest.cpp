#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GraphControllerFixture.h"
#include "engine/NodeParameterDataBindings.h"
#include "velmor/data/ActionList.h"

namespace velmor::tidewheel {
namespace {

using engine::testing::GainModelNode;

class NodeParameterDataBindingsTest : public model::testing::ModelFixture {
 protected:
  struct Sent {
    std::uint32_t parameterId;
    double value;
    std::uint32_t nodeId;
    std::uint32_t serial;
    bool operator==(const Sent&) const = default;
  };

  NodeParameterDataBindingsTest()
      : node(AddToAudioGraph()),
        bindings(
            registry,
            [this](std::uint32_t parameterId, double value, std::uint32_t nodeId, std::uint32_t serial) {
              sent.push_back({parameterId, value, nodeId, serial});
            },
            [this](const std::vector<ParameterBindingChange>& changes) { notified.push_back(changes); }) {
    node->NodeId().Set(kNode, &caller);
  }

  // Model nodes live under a project's audio graph.
  GainModelNode* AddToAudioGraph() {
    auto* project = application->AddChild(std::make_unique<model::Project>());
    auto* graph = project->AddChild(std::make_unique<model::AudioGraph>());
    return static_cast<GainModelNode*>(graph->AddChild(std::make_unique<GainModelNode>()));
  }
  static std::vector<audio::Parameter> Parameters(std::int32_t gainKind) {
    return {audio::Parameter{.id = 0, .name = "Bypass"}, audio::Parameter{.id = 1, .name = "Gain", .kind = gainKind}};
  }
  void Report(double value, bool undoable = false) { bindings.OnParameterReported(kNode, 1, 77, undoable, 3, value); }

  static constexpr std::uint32_t kNode = 9;
  GainModelNode* node;
  NodeParameterDataBindings bindings;
  std::vector<Sent> sent;
  std::vector<std::vector<ParameterBindingChange>> notified;
};

TEST_F(NodeParameterDataBindingsTest, ParametersBindToTheGroupsValuesOfTheSameNameAndSendThemAtOnce) {
  node->Bypass().Set(true, &caller);
  bindings.BindNode(*node, kNode, Parameters(0), true);
  EXPECT_EQ(sent, (std::vector<Sent>{{0, 1.0, kNode, 0}, {1, 1.0, kNode, 1}}));
  ASSERT_EQ(notified.size(), 1u);
  ASSERT_EQ(notified[0].size(), 2u);
  EXPECT_EQ(notified[0][1].valueId, node->gain->GetId());
  EXPECT_FALSE(notified[0][1].removed);
  EXPECT_TRUE(bindings.IsValueBound(*node->gain));
  EXPECT_FALSE(bindings.IsValueBound(node->Enabled()));
  EXPECT_EQ(bindings.FindParameterIdForEndpoint(kNode, "Gain"), 1);
  EXPECT_EQ(bindings.FindParameterBinding(node->gain->GetId()), (std::pair<std::int32_t, std::int32_t>{kNode, 1}));

  node->gain->Set(0.5, &caller);
  EXPECT_EQ(sent.back(), (Sent{1, 0.5, kNode, 1}));

  // Explicit pairs already bound add nothing.
  bindings.AddBindings({{node->gain, Parameters(0)[1]}}, kNode);
  EXPECT_EQ(notified.size(), 1u);

  bindings.UnbindNode(*node, kNode);
  ASSERT_EQ(notified.size(), 2u);
  ASSERT_EQ(notified[1].size(), 2u);
  EXPECT_EQ(notified[1][0].parameterId, 0u);
  EXPECT_TRUE(notified[1][1].removed);
  EXPECT_EQ(notified[1][1].value, 0.0);
  EXPECT_EQ(bindings.Size(), 0u);
}

TEST_F(NodeParameterDataBindingsTest, ReportsWriteTheModelAtOnceOrCoalescedPerTick) {
  struct Case {
    std::int32_t kind;
    std::vector<double> reports;
    std::vector<double> afterFlushes;  // the model value after each of three flushes
  };
  for (const Case& c : std::vector<Case>{{0, {5, 3, 4}, {4, 4, 4}},
                                         {1, {1, 7, 2}, {2, 2, 2}},
                                         {2, {5, 3, 4}, {3, 4, 4}},
                                         {3, {1, 7, 2}, {7, 2, 2}}}) {
    SCOPED_TRACE(c.kind);
    NodeParameterDataBindings fresh(registry, [](auto...) {}, [](const auto&) {});
    node->gain->Set(0.0, &caller);
    fresh.BindNode(*node, kNode, Parameters(c.kind), false);
    std::vector<double> writes;
    auto handle = node->gain->GetTypedCallbacks().Add([&writes](const double& value) { writes.push_back(value); }, nullptr);
    for (const double value : c.reports) fresh.OnParameterReported(kNode, 1, -1, false, -1, value);
    std::vector<double> afterFlushes;
    for (int i = 0; i < 3; ++i) {
      fresh.FlushReports();
      afterFlushes.push_back(node->gain->Get());
    }
    EXPECT_EQ(afterFlushes, c.afterFlushes);
    if (c.kind == 1) {
      EXPECT_EQ(writes.size(), 1u);
    }
  }
}

TEST_F(NodeParameterDataBindingsTest, AReportWaitsForTheChangesInFlightAndUndoableOnesRecordOneStep) {
  registry.EnableUndo();
  bindings.BindNode(*node, kNode, Parameters(0), false);
  bindings.CountChangeInFlight(kNode, 1, 1);
  Report(0.3);
  EXPECT_EQ(node->gain->Get(), 1.0);
  bindings.OnParameterChangeApplied(kNode, 1, 1);
  const std::size_t before = registry.GetActionList()->GetHistorySize();
  Report(0.3, true);
  EXPECT_EQ(node->gain->Get(), 0.3);
  EXPECT_EQ(registry.GetActionList()->GetHistorySize(), before + 1);
  Report(0.3, true);
  EXPECT_EQ(registry.GetActionList()->GetHistorySize(), before + 1) << "an equal value writes nothing";
}

TEST_F(NodeParameterDataBindingsTest, RelativeStepsAccumulateToWholeSteps) {
  registry.EnableUndo();
  node->gain->Set(10.0, &caller);
  double accumulator = 0.0;
  bindings.StepValueWithUndo(1, 0.4, *node->gain, accumulator);
  EXPECT_EQ(node->gain->Get(), 10.0);
  bindings.StepValueWithUndo(1, 0.4, *node->gain, accumulator);
  EXPECT_EQ(node->gain->Get(), 11.0);
  EXPECT_NEAR(accumulator, -0.2, 1e-9);
}

}  // namespace
}  // namespace velmor::tidewheel
