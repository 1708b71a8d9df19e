#include "velmor/data/NodeConnections.h"

#include <algorithm>

#include "velmor/logging/Log.h"

namespace velmor::audio::model {
namespace {

data::DataGroup* FindContainer(data::DataGroup& a, data::DataGroup& b) {
  if (a.GetParent() == &b) return &b;
  if (b.GetParent() == &a) return &a;
  if (a.GetParent() != nullptr && a.GetParent() == b.GetParent()) return a.GetParent();
  return nullptr;
}

void FillDefaultPorts(PortList& ports, int count) {
  if (!ports.empty()) return;
  for (int i = 0; i < count; ++i) ports.emplace_back(i, i);
}

}  // namespace

std::unique_ptr<Connection> MakeConnection(const data::DataGroup& a, const data::DataGroup& b, ConnectionType type,
                                           int fromPort, int toPort) {
  auto connection = std::make_unique<Connection>();
  const data::CallerID caller;
  connection->From().Set(data::Id(a.GetId()), &caller);
  connection->To().Set(data::Id(b.GetId()), &caller);
  connection->FromPort().Set(fromPort, &caller);
  connection->ToPort().Set(toPort, &caller);
  connection->Type().Set(type, &caller);
  return connection;
}

void ConnectNodes(data::DataGroup& a, data::DataGroup& b, ConnectionType type, int count, PortList ports) {
  data::DataGroup* container = FindContainer(a, b);
  if (container == nullptr) return;
  FillDefaultPorts(ports, count);
  for (const auto& [fromPort, toPort] : ports) {
    container->AddChildFromCaller(MakeConnection(a, b, type, fromPort, toPort), nullptr);
  }
}

void DisconnectNodes(data::DataGroup& a, data::DataGroup& b, ConnectionType type, int count, PortList ports) {
  data::DataGroup* container = FindContainer(a, b);
  if (container == nullptr) return;
  FillDefaultPorts(ports, count);
  std::vector<Connection*> connections;
  for (data::DataGroup* child : container->GetChildren("connection")) {
    if (auto* connection = dynamic_cast<Connection*>(child)) connections.push_back(connection);
  }
  for (const auto& [fromPort, toPort] : ports) {
    if (a.GetId() == data::Data::INVALID_ID || b.GetId() == data::Data::INVALID_ID) {
      VELMOR_LOG_ERROR(Model) << "Connection has invalid from or to which is impossible as all data has an ID";
      continue;
    }
    const auto match = std::find_if(connections.begin(), connections.end(), [&](Connection* connection) {
      return connection->From().Get() == data::Id(a.GetId()) && connection->To().Get() == data::Id(b.GetId()) &&
             connection->FromPort().Get() == fromPort && connection->ToPort().Get() == toPort &&
             connection->Type().Get() == type;
    });
    if (match == connections.end()) continue;
    Connection* connection = *match;
    connections.erase(match);
    container->RemoveChild(connection, nullptr);
  }
}

}  // namespace velmor::audio::model
