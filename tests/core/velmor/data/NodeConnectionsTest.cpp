#include "velmor/data/NodeConnections.h"

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "support/LogCapture.h"

namespace velmor::audio::model {
namespace {

using data::testing::MakeGroup;
using logging::Severity;
namespace channel = logging::channel;
using velmor::testing::ErrorHookRecorder;
using velmor::testing::LogCapture;

const ConnectionType kEvent = ConnectionType::Event;

// graph > (first, second > inner), and a node under another parent.
class NodeConnectionsTest : public ::testing::Test {
 protected:
  NodeConnectionsTest() {
    first = graph->AddChild(MakeGroup("node"));
    second = graph->AddChild(MakeGroup("node"));
    inner = second->AddChild(MakeGroup("node"));
    stranger = elsewhere->AddChild(MakeGroup("node"));
  }

  // "from>to:fromPort>toPort" of each connection of the group, in child order.
  static std::vector<std::string> Connections(const data::DataGroup& group) {
    std::vector<std::string> list;
    for (data::DataGroup* child : group.GetChildren("connection")) {
      auto& connection = dynamic_cast<Connection&>(*child);
      list.push_back(std::to_string(connection.From().Get()) + ">" + std::to_string(connection.To().Get()) + ":" +
                     std::to_string(connection.FromPort().Get()) + ">" + std::to_string(connection.ToPort().Get()));
    }
    return list;
  }
  std::string Link(const data::DataGroup& a, const data::DataGroup& b, int fromPort, int toPort) const {
    return std::to_string(a.GetId()) + ">" + std::to_string(b.GetId()) + ":" + std::to_string(fromPort) + ">" +
           std::to_string(toPort);
  }

  std::unique_ptr<data::DataGroup> graph = MakeGroup("graph");
  std::unique_ptr<data::DataGroup> elsewhere = MakeGroup("graph");
  data::DataGroup* first;
  data::DataGroup* second;
  data::DataGroup* inner;
  data::DataGroup* stranger;
};

TEST_F(NodeConnectionsTest, ConnectionsGoToTheCommonParentOrToTheParentNode) {
  ConnectNodes(*first, *second, kEvent, 2, {});
  EXPECT_EQ(Connections(*graph), (std::vector<std::string>{Link(*first, *second, 0, 0), Link(*first, *second, 1, 1)}));
  auto& connection = dynamic_cast<Connection&>(*graph->GetChildren("connection")[0]);
  EXPECT_EQ(connection.Type().Get(), kEvent);

  ConnectNodes(*inner, *second, kEvent, 0, {{3, 1}});
  EXPECT_EQ(Connections(*second), std::vector<std::string>{Link(*inner, *second, 3, 1)});
  ConnectNodes(*second, *inner, kEvent, 0, {{2, 2}});
  EXPECT_EQ(Connections(*second).back(), Link(*second, *inner, 2, 2));

  ConnectNodes(*first, *stranger, kEvent, 1, {});
  EXPECT_EQ(Connections(*graph).size(), 2u);
  EXPECT_TRUE(Connections(*elsewhere).empty());
}

TEST_F(NodeConnectionsTest, DisconnectingRemovesOneMatchingConnectionPerPair) {
  ConnectNodes(*first, *second, kEvent, 0, {{0, 0}, {0, 0}, {1, 1}});
  ConnectNodes(*first, *second, ConnectionType{0}, 0, {{1, 1}});
  LogCapture log;
  DisconnectNodes(*first, *second, kEvent, 0, {{0, 0}, {0, 0}, {1, 2}});
  EXPECT_EQ(Connections(*graph), (std::vector<std::string>{Link(*first, *second, 1, 1), Link(*first, *second, 1, 1)}));
  DisconnectNodes(*second, *first, kEvent, 2, {});
  DisconnectNodes(*first, *second, kEvent, 2, {});
  EXPECT_EQ(Connections(*graph), std::vector<std::string>{Link(*first, *second, 1, 1)});
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(NodeConnectionsTest, DisconnectingANodeWithoutIdentifierLogsPerPair) {
  ConnectNodes(*first, *second, kEvent, 2, {});
  second->SetId(data::Data::INVALID_ID);
  LogCapture log;
  ErrorHookRecorder hook;
  DisconnectNodes(*first, *second, kEvent, 2, {});
  EXPECT_EQ(log.Messages(channel::Model, Severity::Error),
            std::vector<std::string>(2, "Connection has invalid from or to which is impossible as all data has an ID"));
  EXPECT_EQ(hook.Calls(), 2);
  EXPECT_EQ(Connections(*graph).size(), 2u);
}

TEST_F(NodeConnectionsTest, ReferenceTextsResolveAgainstTheParent) {
  ConnectNodes(*first, *second, kEvent, 1, {});
  auto& connection = dynamic_cast<Connection&>(*graph->GetChildren("connection")[0]);
  EXPECT_EQ(connection.ResolveIdReference("From", "in"), data::Id(graph->GetId()));
  EXPECT_EQ(connection.ResolveIdReference("To", "out"), data::Id(graph->GetId()));
  EXPECT_EQ(connection.ResolveIdReference("To", "node[1].node"), data::Id(inner->GetId()));
  LogCapture log;
  EXPECT_EQ(connection.ResolveIdReference("From", "out"), data::Id());
  EXPECT_EQ(log.Messages(channel::Model, Severity::Error),
            std::vector<std::string>{"Could not find data group matching serialized Id"});
  Connection orphan;
  EXPECT_EQ(orphan.ResolveIdReference("From", "in"), data::Id());
  EXPECT_TRUE(log.Contains(channel::Model, Severity::Error, "Connection must have a parent before resolving Ids"));
}

}  // namespace
}  // namespace velmor::audio::model
