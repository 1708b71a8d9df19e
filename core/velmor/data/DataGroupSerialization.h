#pragma once

#include <string>

namespace velmor::data {

class DataGroup;

// Turns a group tree into text and back; the owner of a tree chooses the form.
class DataGroupSerialization {
 public:
  virtual ~DataGroupSerialization() = default;
  virtual std::string Serialize(const DataGroup& group) const = 0;
  // Reads the text into the group; true on success.
  virtual bool Deserialize(DataGroup& group, const std::string& text) const = 0;
};

}  // namespace velmor::data
