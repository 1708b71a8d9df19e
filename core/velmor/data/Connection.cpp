#include "velmor/data/Connection.h"

#include "velmor/logging/Log.h"

namespace velmor::audio::model {

Connection::Connection()
    : DataGroup("connection", "Connection group", data::ALLOW_NO_CHILDREN),
      from_(AddValue<data::Id>("From", data::Id(), "The ID of the node from which this connection originates", true,
                               true)),
      to_(AddValue<data::Id>("To", data::Id(), "The ID of the node to which this connection goes", true, true)),
      fromPort_(AddValue<int>("FromPort", -1, "The port of the 'from' node from which this connection originates", true,
                              true)),
      toPort_(AddValue<int>("ToPort", -1, "The port of the 'to' node to which this connection is bound", true, true)),
      type_(AddValue<ConnectionType>("Type", ConnectionType::Audio, "Type of the connection, event or audio", true,
                                     true)),
      label_(AddValue<std::string>("Label", "", "Optional label for the connection", true, true)) {}

data::Id Connection::ResolveIdReference(const std::string& valueName, const std::string& reference) {
  DataGroup* parent = GetParent();
  if (parent == nullptr) {
    VELMOR_LOG_ERROR(Model) << "Connection must have a parent before resolving Ids";
    return data::Id(INVALID_ID);
  }
  if ((valueName == "From" && reference == "in") || (valueName == "To" && reference == "out")) {
    return data::Id(parent->GetId());
  }
  if (const auto* group = dynamic_cast<const DataGroup*>(parent->FindByEndpoint(reference))) {
    return data::Id(group->GetId());
  }
  VELMOR_LOG_ERROR(Model) << "Could not find data group matching serialized Id";
  return data::Id(INVALID_ID);
}

}  // namespace velmor::audio::model
