#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include <rapidjson/document.h>

#include "velmor/data/UserFileSchemaEntry.h"

namespace velmor::data {

class DataGroup;
class DataTypeRegistry;
class DataValueBase;

// Walks a JSON document and a format tree together: reading sets the data values that the
// value leaves address, writing builds the document from them. Every failure logs on Format
// and throws format::UserFileException (0 the JSON does not fit the format, 1 an endpoint
// does not lead to a data value, 2 the format is faulty, 3 a callback it needs is missing);
// values set before a failure stay set.
class EndpointFormat {
 public:
  // Index variables, bound by arrays to the position of the element being visited.
  using Variables = std::unordered_map<std::string, std::int32_t>;
  using ReadValueCallback = std::function<void(const std::string&, const rapidjson::Value&, const Variables&)>;
  using ReadArrayLengthCallback = std::function<void(const std::string&, std::int32_t, const Variables&)>;
  using WriteValueCallback = std::function<std::optional<rapidjson::Value>(
      const std::string&, rapidjson::Value::AllocatorType&, const Variables&)>;
  using WriteArrayLengthCallback = std::function<std::int32_t(const std::string&, const Variables&)>;
  // Data values written in place of others.
  using Substitutions = std::unordered_map<const DataValueBase*, const DataValueBase*>;

  // A member missing from the document takes its default; a custom leaf without a read
  // callback is skipped.
  static void Read(const rapidjson::Value& json, const format::UserFileSchemaEntry& entry, DataGroup& group,
                   const DataTypeRegistry& types, const ReadValueCallback& readValue,
                   const ReadArrayLengthCallback& readArrayLength, const Variables& variables);

  // A member whose written value equals its default is left out; a member without entry is
  // written as null. No value only for a custom leaf whose callback gives none.
  static std::optional<rapidjson::Value> Write(const format::UserFileSchemaEntry& entry, DataGroup& group,
                                               const Substitutions& substitutions, const DataTypeRegistry& types,
                                               const WriteValueCallback& writeValue,
                                               const WriteArrayLengthCallback& writeArrayLength,
                                               rapidjson::Value::AllocatorType& allocator, const Variables& variables);

  // "a[i].b" with i bound to 2 gives "a[2].b"; bracketed digits stay. Empty (after an ERROR
  // line) for an empty template, a missing "]" or an unbound variable.
  static std::string ExpandTemplate(const std::string& endpointTemplate, const Variables& variables);
};

}  // namespace velmor::data
