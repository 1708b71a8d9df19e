#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestNode.h"
#include "support/LogCapture.h"
#include "velmor/audio/AudioGraph.h"

namespace velmor::audio {
namespace {

using testing::GainTestNode;
using velmor::testing::ErrorHookRecorder;
using velmor::testing::LogCapture;

constexpr Connection Audio(std::int32_t from, std::uint32_t fromPort, std::int32_t to, std::uint32_t toPort) {
  return {from, fromPort, to, toPort, ConnectionType::Audio};
}

class GraphTest : public ::testing::Test {
 protected:
  std::shared_ptr<GainTestNode> Add(std::int32_t id, Node::PortLayout ports = {2, 2, 1, 1}) {
    auto node = std::make_shared<GainTestNode>(id, "N" + std::to_string(id), ports);
    graph.AddNode(node);
    return node;
  }
  std::vector<std::int32_t> Roots() const {
    std::vector<std::int32_t> ids;
    for (const Node* node : graph.Roots()) ids.push_back(node->NodeId());
    return ids;
  }

  Graph graph;
};

TEST_F(GraphTest, RootsFollowTheHistoryOfConnections) {
  Add(1);
  Add(2);
  Add(3);
  EXPECT_TRUE(graph.Connect(Audio(1, 0, 2, 0)));
  EXPECT_EQ(Roots(), (std::vector<std::int32_t>{1, 3}));
  EXPECT_TRUE(graph.Connect(Audio(1, 1, 2, 1)));
  graph.Disconnect(Audio(1, 0, 2, 0));
  EXPECT_EQ(Roots(), (std::vector<std::int32_t>{1, 3}));  // one input left
  graph.Disconnect(Audio(1, 1, 2, 1));
  EXPECT_EQ(Roots(), (std::vector<std::int32_t>{1, 3, 2}));
  graph.Disconnect(Audio(1, 1, 2, 1));  // not stored: nothing happens
  EXPECT_EQ(Roots(), (std::vector<std::int32_t>{1, 3, 2}));

  // Replacing a node keeps one root entry for its id, at the end.
  Add(1);
  EXPECT_EQ(Roots(), (std::vector<std::int32_t>{3, 2, 1}));
}

TEST_F(GraphTest, ConnectChecksNodesAndPortsByType) {
  Add(1, {2, 2, 0, 3});
  Add(2, {1, 1, 1, 0});
  const std::string tail = "\nTrying to connect node: 1to: 2";
  const std::string output =
      "Can't connect from a node output that is greater than the actual number of outputs this node has.";
  const std::string input = "Can't connect to a node input that is greater than the actual number of inputs this node has";
  struct Case {
    Connection connection;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {Audio(1, 2, 2, 0), {output + tail}},
      {{1, 2, 2, 0, ConnectionType::Event}, {}},  // three event outputs
      {{1, 3, 2, 0, ConnectionType::Event}, {output + tail}},
      {Audio(1, 0, 2, 1), {input + tail}},
      {{1, 0, 2, 1, ConnectionType::Event}, {input + tail}},
      {Audio(1, 5, 2, 5), {output + tail, input + tail}},
      {Audio(1, 0, 9, 0), {"Nodes must be added before we can connect them.\nTrying to connect node: 1to: 9"}},
  };
  for (const Case& c : cases) {
    LogCapture log;
    ErrorHookRecorder hook;
    EXPECT_EQ(graph.Connect(c.connection), c.errors.empty());
    EXPECT_EQ(log.Messages(logging::channel::Audio, logging::Severity::Error), c.errors);
    EXPECT_EQ(hook.Calls(), static_cast<int>(c.errors.size()));
    EXPECT_EQ(graph.ContainsConnection(c.connection), c.errors.empty());
  }
}

TEST_F(GraphTest, ConnectingTwiceStoresOnce) {
  Add(1);
  Add(2);
  EXPECT_TRUE(graph.Connect(Audio(1, 0, 2, 0)));
  EXPECT_FALSE(graph.Connect(Audio(1, 0, 2, 0)));
  EXPECT_EQ(graph.Outgoing(1).size(), 1u);
  EXPECT_EQ(graph.Incoming(2).size(), 1u);
}

TEST_F(GraphTest, RemoveNodeDisconnectsTheLastConnectionFirst) {
  Add(1);
  Add(2);
  Add(3);
  Add(4);
  Add(5);
  graph.Connect(Audio(1, 0, 3, 0));
  graph.Connect(Audio(2, 0, 3, 1));
  graph.Connect(Audio(3, 0, 4, 0));
  graph.Connect(Audio(3, 1, 5, 0));
  graph.Connect(Audio(1, 1, 5, 1));
  graph.graphOutputs.insert(3);
  graph.SetInputLatency(3, 10);

  graph.RemoveNode(3);
  EXPECT_EQ(graph.FindNode(3), nullptr);
  EXPECT_TRUE(graph.Outgoing(3).empty());
  EXPECT_TRUE(graph.Incoming(3).empty());
  EXPECT_EQ(graph.Outgoing(2).size(), 0u);
  EXPECT_EQ(graph.Outgoing(1), (std::vector<Connection>{Audio(1, 1, 5, 1)}));
  EXPECT_FALSE(graph.IsGraphOutput(3));
  EXPECT_EQ(graph.GetInputLatency(3), 0u);
  // 4 lost its only input; 5 keeps one from 1.
  EXPECT_EQ(Roots(), (std::vector<std::int32_t>{1, 2, 4}));

  graph.RemoveNode(3);  // unknown: nothing
  Add(6);
  graph.Connect(Audio(6, 0, 4, 0));
  graph.Connect(Audio(6, 0, 5, 0));
  graph.RemoveNode(1);
  graph.RemoveNode(6);  // 5 is disconnected before 4
  EXPECT_EQ(Roots(), (std::vector<std::int32_t>{2, 5, 4}));
}

TEST_F(GraphTest, ToJsonDescribesNodesAndEdgesOnOneLine) {
  EXPECT_EQ(graph.ToJson(), R"({"nodes": [],"edges": []})");

  Add(0, {2, 2, 1, 1});
  auto second = Add(4, {2, 2, 1, 1});
  second->SetCluster(12);
  graph.Connect(Audio(0, 1, 4, 0));
  graph.Connect({0, 0, 4, 0, ConnectionType::Event});
  graph.SetConnectionDelay(Audio(0, 1, 4, 0), {nullptr, 1024, 300, 64});

  struct LatentNode : GainTestNode {
    using GainTestNode::GainTestNode;
    std::uint64_t GetLatency() const override { return 77; }
  };
  graph.AddNode(std::make_shared<LatentNode>(9, "late \"x\"", Node::PortLayout{1, 1, 0, 0}));

  EXPECT_EQ(graph.ToJson(),
            R"({"nodes": [{"id": 0,"label": "N0","cluster": ""},{"id": 4,"label": "N4","cluster": "12"},)"
            R"({"id": 9,"label": "late "x"","cluster": "","latency": 77}],"edges": [)"
            R"({"from": 0,"to": 4,"from_port": 1,"to_port": 0,"latency": 300,"type": "audio","label": "1-audio-0"},)"
            R"({"from": 0,"to": 4,"from_port": 0,"to_port": 0,"type": "event","label": "0-event-0"}]})");
  EXPECT_EQ(graph.DescribeConnection(Audio(0, 1, 4, 0)),
            "connection from N0 (node id = 0, port = 1) to N4 (node id = 4, port = 0)");
}

}  // namespace
}  // namespace velmor::audio
