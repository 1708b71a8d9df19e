#include "model/Connections.h"

#include "model/TypedChildren.h"
#include "velmor/data/NodeConnections.h"

namespace velmor::audio::model {

Connection* AddConnection(data::DataGroup& group, const data::DataGroup& from, const data::DataGroup& to,
                          int fromPort, int toPort, ConnectionType type) {
  return static_cast<Connection*>(group.AddChild(MakeConnection(from, to, type, fromPort, toPort)));
}

void RemoveNodeConnections(data::DataGroup& group, const data::DataGroup& node, const data::CallerID* caller) {
  const data::Id id(node.GetId());
  // Collected first: each removal changes the child list.
  for (Connection* connection : GetConnections(group)) {
    if (connection->From().Get() == id || connection->To().Get() == id) group.RemoveChild(connection, caller);
  }
}

std::vector<Connection*> GetConnections(const data::DataGroup& group) {
  return tidewheel::model::TypedChildren<Connection>(group, "connection");
}

}  // namespace velmor::audio::model
