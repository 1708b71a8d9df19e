#include "velmor/data/DataGroupFactory.h"

#include "velmor/data/DataGroup.h"

namespace velmor::data {

DataGroupFactory::DataGroupFactory() = default;

DataGroupFactory::~DataGroupFactory() {
  prototypes_.clear();
  creators_.clear();
}

void DataGroupFactory::Store(const std::string& typeKey, std::unique_ptr<CreatorBase> creator) {
  CreatorBase& stored = *creator;
  creators_.emplace(typeKey, std::move(creator));
  prototypes_[typeKey] = stored.Create();
}

std::unique_ptr<DataGroup> DataGroupFactory::Create(const std::string& typeKey) {
  const auto creator = creators_.find(typeKey);
  if (creator != creators_.end()) return creator->second->Create();
  return std::make_unique<DataGroup>(typeKey, "", ALLOW_ANY_CHILDREN);
}

const DataGroup* DataGroupFactory::GetPrototype(const std::string& typeKey) const {
  const auto prototype = prototypes_.find(typeKey);
  return prototype == prototypes_.end() ? nullptr : prototype->second.get();
}

}  // namespace velmor::data
