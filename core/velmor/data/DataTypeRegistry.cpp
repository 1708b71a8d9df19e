#include "velmor/data/DataTypeRegistry.h"

#include "velmor/data/UserFileException.h"
#include "velmor/logging/Log.h"

namespace velmor::data {

void DataTypeRegistry::Register(const std::string& specifier, ToJsonConversion toJson, FromJsonConversion fromJson) {
  conversions_.try_emplace(specifier, Conversions{std::move(toJson), std::move(fromJson)});
}

rapidjson::Value DataTypeRegistry::ToJson(const std::string& specifier, const DataValueBase& value,
                                          rapidjson::Value::AllocatorType& allocator) const {
  return Find(specifier).toJson(value, allocator);
}

void DataTypeRegistry::FromJson(const std::string& specifier, DataValueBase& value,
                                const rapidjson::Value& json) const {
  Find(specifier).fromJson(value, json);
}

const DataTypeRegistry::Conversions& DataTypeRegistry::Find(const std::string& specifier) const {
  const auto found = conversions_.find(specifier);
  if (found == conversions_.end()) {
    VELMOR_LOG_ERROR(Format) << "No type registered for data type specifier \"" << specifier << "\"";
    throw format::UserFileException(2);
  }
  return found->second;
}

}  // namespace velmor::data
