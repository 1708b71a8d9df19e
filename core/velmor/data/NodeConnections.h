#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "velmor/data/Connection.h"

namespace velmor::audio::model {

// Pairs of (from port, to port); empty stands for (0, 0) to (count - 1, count - 1).
using PortList = std::vector<std::pair<int, int>>;

// Adds one connection from A to B per port pair to their container: B when it is A's parent,
// A when it is B's parent, else their common parent. Nothing without a container.
void ConnectNodes(data::DataGroup& a, data::DataGroup& b, ConnectionType type, int count, PortList ports);
// Removes, per port pair, the first matching connection of the container.
void DisconnectNodes(data::DataGroup& a, data::DataGroup& b, ConnectionType type, int count, PortList ports);
// A connection from A's port to B's port, not yet inserted anywhere.
std::unique_ptr<Connection> MakeConnection(const data::DataGroup& a, const data::DataGroup& b, ConnectionType type,
                                           int fromPort, int toPort);

}  // namespace velmor::audio::model
