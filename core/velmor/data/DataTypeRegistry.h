#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include <rapidjson/document.h>

namespace velmor::data {

class DataValueBase;

// The conversions between data values and user-file JSON, by type specifier ("double",
// "vector<color>", ...). Every failure logs on Format and throws format::UserFileException:
// code 0 for JSON of the wrong shape, 1 for a data value of another type, 2 for an unknown
// specifier.
class DataTypeRegistry {
 public:
  using ToJsonConversion = std::function<rapidjson::Value(const DataValueBase&, rapidjson::Value::AllocatorType&)>;
  using FromJsonConversion = std::function<void(DataValueBase&, const rapidjson::Value&)>;

  // A specifier registered before keeps its first conversions.
  void Register(const std::string& specifier, ToJsonConversion toJson, FromJsonConversion fromJson);
  // The thirteen specifiers of the built-in value types.
  void RegisterBuiltInTypes();

  rapidjson::Value ToJson(const std::string& specifier, const DataValueBase& value,
                          rapidjson::Value::AllocatorType& allocator) const;
  // Converts the whole JSON first, so that a failure leaves the value unchanged.
  void FromJson(const std::string& specifier, DataValueBase& value, const rapidjson::Value& json) const;

 private:
  struct Conversions {
    ToJsonConversion toJson;
    FromJsonConversion fromJson;
  };
  const Conversions& Find(const std::string& specifier) const;

  std::unordered_map<std::string, Conversions> conversions_;
};

}  // namespace velmor::data
