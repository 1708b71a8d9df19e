#include "velmor/data/Connection.h"

#include "velmor/logging/Log.h"

namespace velmor::audio::model {

Connection::Connection()
    : DataGroup("connection", "Connection group", data::ALLOW_NO_CHILDREN),
      from_(AddValue<data::Id>("From", data::Id(), "The ID of the node from which this connection originates", false,
                               true)),
      to_(AddValue<data::Id>("To", data::Id(), "The ID of the node to which this connection goes", false, true)),
      fromPort_(AddValue<int>("FromPort", -1, "The port of the node from which this connection originates", false,
                              false)),
      toPort_(AddValue<int>("ToPort", -1, "The port of the node to which this connection goes", false, false)),
      type_(AddValue<ConnectionType>("Type", ConnectionType{0}, "Type of the connection, event or audio", false,
                                     false)),
      label_(AddValue<std::string>("Label", "", "Optional label for the connection", false, false)) {}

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
