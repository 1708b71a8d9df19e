#pragma once

#include <memory>
#include <string>

namespace velmor::data {

class DataGroup;

// Turns a type key into a new group of the right class.
class DataGroupFactory {
 public:
  virtual ~DataGroupFactory() = default;
  // A new group of the key's class, owned by the caller; callers accept null.
  virtual std::unique_ptr<DataGroup> Create(const std::string& typeKey) = 0;
};

}  // namespace velmor::data
