#pragma once

#include <vector>

#include "velmor/data/Connection.h"

namespace velmor::audio::model {

// Bookkeeping of the "connection" children through which a node group wires its nodes.

// Appends a connection from the source node's port to the destination node's port to the
// group; the connection, owned by the group, or null when the group refused it.
Connection* AddConnection(data::DataGroup& group, const data::DataGroup& from, const data::DataGroup& to,
                          int fromPort, int toPort, ConnectionType type);
// Removes every connection of the group that starts or ends at the node.
void RemoveNodeConnections(data::DataGroup& group, const data::DataGroup& node, const data::CallerID* caller);
// The group's "connection" children, in order.
std::vector<Connection*> GetConnections(const data::DataGroup& group);

}  // namespace velmor::audio::model
