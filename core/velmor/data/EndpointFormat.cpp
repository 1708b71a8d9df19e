#include "velmor/data/EndpointFormat.h"

#include <algorithm>
#include <cctype>

#include "velmor/data/DataGroup.h"
#include "velmor/data/DataTypeRegistry.h"
#include "velmor/data/DataValueBase.h"
#include "velmor/data/SmallJsonDocument.h"
#include "velmor/data/UserFileException.h"
#include "velmor/logging/Log.h"

namespace velmor::data {
namespace {

using format::ThrowUserFileException;
using format::UserFileException;
using format::UserFileSchemaEntry;

bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The data value that a value leaf addresses under the variables.
DataValueBase& ResolveValue(const UserFileSchemaEntry& entry, const DataGroup& group,
                            const EndpointFormat::Variables& variables) {
  const std::string endpoint = EndpointFormat::ExpandTemplate(entry.text, variables);
  if (endpoint.empty()) {
    VELMOR_LOG_WARNING(Format) << "Failed to build endpoint";
    throw UserFileException(2);
  }
  Data* node = group.FindByEndpoint(endpoint);
  if (node == nullptr) ThrowUserFileException("Failed to resolve endpoint", 1);
  auto* value = dynamic_cast<DataValueBase*>(node);
  if (value == nullptr) ThrowUserFileException("Endpoint does not refer to a data value", 1);
  return *value;
}

const UserFileSchemaEntry& ElementOf(const UserFileSchemaEntry& entry) {
  if (entry.element.empty()) ThrowUserFileException("Format has no element node", 2);
  return entry.element.front();
}

// The variables for the elements of an array: a copy with the array's variable bound to 0,
// or none when it binds none.
std::optional<EndpointFormat::Variables> BindArrayVariable(const UserFileSchemaEntry& entry,
                                                           const EndpointFormat::Variables& variables) {
  if (entry.text.empty()) return std::nullopt;
  EndpointFormat::Variables bound = variables;
  if (!bound.emplace(entry.text, 0).second) {
    ThrowUserFileException("Attempt by format to reuse variable name \"" + entry.text + "\"", 2);
  }
  return bound;
}

// Calls visit(variables) once per element, the array's variable counting from 0.
template <typename Visit>
void ForEachElement(const UserFileSchemaEntry& entry, std::int32_t count, const EndpointFormat::Variables& variables,
                    Visit visit) {
  std::optional<EndpointFormat::Variables> bound = BindArrayVariable(entry, variables);
  for (std::int32_t i = 0; i < count; ++i) {
    if (bound) (*bound)[entry.text] = i;
    visit(bound ? *bound : variables, i);
  }
}

}  // namespace

void EndpointFormat::Read(const rapidjson::Value& json, const UserFileSchemaEntry& entry, DataGroup& group,
                          const DataTypeRegistry& types, const ReadValueCallback& readValue,
                          const ReadArrayLengthCallback& readArrayLength, const Variables& variables) {
  switch (entry.kind) {
    case UserFileSchemaEntry::Callback:
      if (readValue) readValue(entry.text, json, variables);
      return;
    case UserFileSchemaEntry::Value:
      types.FromJson(entry.typeSpecifier, ResolveValue(entry, group, variables), json);
      return;
    case UserFileSchemaEntry::Array: {
      if (!json.IsArray()) ThrowUserFileException("Array expected", 0);
      const auto count = static_cast<std::int32_t>(json.Size());
      if (entry.arrayLength >= 0 && entry.arrayLength != count) ThrowUserFileException("Wrong length for array", 0);
      if (entry.arrayLength < 0 && readArrayLength) readArrayLength(entry.lengthName, count, variables);
      const UserFileSchemaEntry& element = ElementOf(entry);
      ForEachElement(entry, count, variables, [&](const Variables& elementVariables, std::int32_t i) {
        Read(json[static_cast<rapidjson::SizeType>(i)], element, group, types, readValue, readArrayLength,
             elementVariables);
      });
      return;
    }
    default:
      break;
  }
  if (!json.IsObject()) ThrowUserFileException("Object expected", 0);
  for (const format::UserFileSchemaNode& member : entry.members) {
    if (member.child.empty()) continue;
    const auto found = json.FindMember(member.key.c_str());
    const rapidjson::Value* memberJson = found != json.MemberEnd() ? &found->value : member.defaultValue.get();
    if (memberJson == nullptr) ThrowUserFileException("Required member missing: \"" + member.key + "\"", 0);
    Read(*memberJson, member.child.front(), group, types, readValue, readArrayLength, variables);
  }
}

std::optional<rapidjson::Value> EndpointFormat::Write(const UserFileSchemaEntry& entry, DataGroup& group,
                                                      const Substitutions& substitutions,
                                                      const DataTypeRegistry& types,
                                                      const WriteValueCallback& writeValue,
                                                      const WriteArrayLengthCallback& writeArrayLength,
                                                      rapidjson::Value::AllocatorType& allocator,
                                                      const Variables& variables) {
  switch (entry.kind) {
    case UserFileSchemaEntry::Callback:
      if (!writeValue) ThrowUserFileException("No value callback", 3);
      return writeValue(entry.text, allocator, variables);
    case UserFileSchemaEntry::Value: {
      const DataValueBase* value = &ResolveValue(entry, group, variables);
      if (const auto substitute = substitutions.find(value); substitute != substitutions.end()) {
        value = substitute->second;
      }
      return types.ToJson(entry.typeSpecifier, *value, allocator);
    }
    case UserFileSchemaEntry::Array: {
      std::int32_t count = entry.arrayLength;
      if (count < 0) {
        if (!writeArrayLength) ThrowUserFileException("No array length callback", 3);
        count = writeArrayLength(entry.lengthName, variables);
      }
      const UserFileSchemaEntry& element = ElementOf(entry);
      rapidjson::Value array(rapidjson::kArrayType);
      array.Reserve(static_cast<rapidjson::SizeType>(std::max(count, 0)), allocator);
      ForEachElement(entry, count, variables, [&](const Variables& elementVariables, std::int32_t) {
        auto written =
            Write(element, group, substitutions, types, writeValue, writeArrayLength, allocator, elementVariables);
        if (written) array.PushBack(std::move(*written), allocator);
      });
      return array;
    }
    default:
      break;
  }
  rapidjson::Value object(rapidjson::kObjectType);
  for (const format::UserFileSchemaNode& member : entry.members) {
    rapidjson::Value key = MakeJsonString(member.key, allocator);
    if (member.child.empty()) {
      object.AddMember(key, rapidjson::Value(), allocator);
      continue;
    }
    auto written =
        Write(member.child.front(), group, substitutions, types, writeValue, writeArrayLength, allocator, variables);
    if (written && (!member.defaultValue || *written != *member.defaultValue)) {
      object.AddMember(key, std::move(*written), allocator);
    }
  }
  return object;
}

std::string EndpointFormat::ExpandTemplate(const std::string& endpointTemplate, const Variables& variables) {
  if (endpointTemplate.empty()) {
    VELMOR_LOG_ERROR(Format) << "Empty endpoint template";
    return {};
  }
  std::string endpoint;
  std::size_t position = 0;
  while (true) {
    const std::size_t open = endpointTemplate.find('[', position);
    endpoint.append(endpointTemplate, position, open == std::string::npos ? std::string::npos : open - position);
    if (open == std::string::npos) return endpoint;
    const std::size_t close = endpointTemplate.find(']', open);
    if (close == std::string::npos) {
      VELMOR_LOG_ERROR(Format) << "Missing close bracket";
      return {};
    }
    const std::string index = endpointTemplate.substr(open + 1, close - open - 1);
    endpoint += '[';
    if (IsDigits(index)) {
      endpoint += index;
    } else {
      const auto variable = variables.find(index);
      if (variable == variables.end()) {
        VELMOR_LOG_ERROR(Format) << "Undefined variable";
        return {};
      }
      endpoint += std::to_string(variable->second);
    }
    endpoint += ']';
    position = close + 1;
  }
}

}  // namespace velmor::data
