#pragma once

#include <string>

#include "velmor/data/DataGroupSerialization.h"

namespace velmor::data {

class DataGroupFactory;
class DataResources;

// Group trees as JSON: {"<name>": {values..., children..., "ids": {...}}}. Children of one
// name that repeat become an array; "ids" carries the identifiers when the switch is on.
// Reading resolves "$ref" objects through the resources first, when there are resources.
class DataGroupSerializationJSON : public DataGroupSerialization {
 public:
  // The factory must outlive the serialiser; resources may be null.
  DataGroupSerializationJSON(bool writeIds, bool writeFlaggedValues, DataGroupFactory& factory,
                             DataResources* resources);

  std::string Serialize(const DataGroup& group) const override;
  // False, without a log line, for text that does not parse, a root that is not an object or
  // one without a member named like the group; false and logged when references fail.
  bool Deserialize(DataGroup& group, const std::string& text) const override;

 private:
  bool writeIds_;
  bool writeFlaggedValues_;
  DataGroupFactory& factory_;
  DataResources* resources_;
};

}  // namespace velmor::data
