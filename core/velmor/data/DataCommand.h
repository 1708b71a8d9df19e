#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/error/error.h>

#include "velmor/data/SmallJsonDocument.h"
#include "velmor/data/ValueVariant.h"

namespace velmor::data {

class DataGroup;
class DataGroupFactory;
class DataGroupSerialization;

// One request to the data tree: a name, an address (a node identifier or an endpoint path)
// and a JSON object of named parameters.
class DataCommand {
 public:
  enum class AddressType { Id = 0, Endpoint = 1, Invalid = -1 };

  DataCommand(std::string name, std::int32_t id, std::string objectType);
  DataCommand(std::string name, std::string endpoint, std::string objectType);
  // Parses a JSON command text; never throws. Check IsValid afterwards.
  explicit DataCommand(std::string_view jsonText);
  virtual ~DataCommand() = default;
  DataCommand(const DataCommand&) = delete;
  DataCommand& operator=(const DataCommand&) = delete;

  const std::string& GetName() const { return name_; }
  // Logs when the command is not addressed by identifier, and gives the field all the same.
  std::int32_t GetId() const;
  const std::string& GetEndpoint() const { return endpoint_; }
  AddressType GetAddressType() const { return addressType_; }
  const std::string& GetObjectType() const { return objectType_; }
  bool IsValid() const { return valid_; }
  void SetParameterLoggingEnabled(bool enabled) { parameterLoggingEnabled_ = enabled; }
  bool IsParameterLoggingEnabled() const { return parameterLoggingEnabled_; }

  // {"id" or "endpoint", "object_type", "name", "parameters"}, compact.
  std::string ToJson() const;
  std::string GetParametersString() const;

  // Replaces the value of the first member of that name, else appends one.
  void AddParameter(std::string_view name, const ValueVariant& value);
  void AddGroupParameter(std::string_view name, const DataGroup& group, const DataGroupSerialization& serialization);
  // The undefined variant when the member is missing.
  ValueVariant GetParameter(std::string_view name) const;
  bool HasParameter(std::string_view name) const;
  // True and the output written when the member exists and has T's JSON kind. Defined for
  // std::string, std::int32_t, std::uint32_t, double, and lists of strings and of integers
  // (lists are appended to, not cleared).
  template <typename T>
  bool GetParameter(std::string_view name, T& output) const;
  // A new group built by the factory and the serialiser from the JSON text held by the
  // parameter, or null (logged).
  std::unique_ptr<DataGroup> CreateGroupFromParameter(std::string_view name, const DataGroupSerialization& serialization,
                                                      DataGroupFactory& factory) const;

 private:
  const rapidjson::Value* FindParameter(std::string_view name) const;
  rapidjson::Value* FindParameter(std::string_view name);
  bool ReadJson(std::string_view jsonText);

  std::string name_;
  std::int32_t id_ = -1;
  std::string endpoint_;
  AddressType addressType_;
  std::string objectType_;
  SmallJsonDocument parameters_;
  bool valid_ = true;
  bool parameterLoggingEnabled_ = true;
};

template <>
bool DataCommand::GetParameter<std::string>(std::string_view name, std::string& output) const;
template <>
bool DataCommand::GetParameter<std::int32_t>(std::string_view name, std::int32_t& output) const;
template <>
bool DataCommand::GetParameter<std::uint32_t>(std::string_view name, std::uint32_t& output) const;
template <>
bool DataCommand::GetParameter<double>(std::string_view name, double& output) const;
template <>
bool DataCommand::GetParameter<std::vector<std::string>>(std::string_view name, std::vector<std::string>& output) const;
template <>
bool DataCommand::GetParameter<std::vector<std::int32_t>>(std::string_view name,
                                                          std::vector<std::int32_t>& output) const;

// Logs one ERROR line on Data describing why the text did not parse, with the text or, for a
// text longer than 64 bytes, the 64 bytes around the error.
void ReportJsonParseError(const rapidjson::ParseResult& result, std::string_view text);

}  // namespace velmor::data
