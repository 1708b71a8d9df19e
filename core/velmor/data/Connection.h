#pragma once

#include <cstdint>
#include <string>

#include "velmor/data/DataGroup.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::audio::model {

// The kind of a connection between two node ports, held as its integer. An audio connection
// joins one audio channel (a stereo link is two connections); an event connection carries the
// events of one event port.
enum class ConnectionType : std::int32_t { Audio = 0, Event = 1 };

// A connection from a port of one audio node to a port of another, kept under the two nodes'
// common parent (or under the one that is the other's parent).
class Connection : public data::DataGroup {
 public:
  Connection();

  // "in" in "From" and "out" in "To" name the parent; any other text is an endpoint relative
  // to the parent. The invalid identifier (after an ERROR line) when nothing is found.
  data::Id ResolveIdReference(const std::string& valueName, const std::string& reference) override;

  data::DataValue<data::Id>& From() { return *from_; }
  data::DataValue<data::Id>& To() { return *to_; }
  data::DataValue<int>& FromPort() { return *fromPort_; }
  data::DataValue<int>& ToPort() { return *toPort_; }
  data::DataValue<ConnectionType>& Type() { return *type_; }
  data::DataValue<std::string>& Label() { return *label_; }

 private:
  data::DataValue<data::Id>* from_;
  data::DataValue<data::Id>* to_;
  data::DataValue<int>* fromPort_;
  data::DataValue<int>* toPort_;
  data::DataValue<ConnectionType>* type_;
  data::DataValue<std::string>* label_;
};

}  // namespace velmor::audio::model
