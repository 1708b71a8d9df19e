#pragma once

#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include <rapidjson/document.h>

#include "velmor/data/DataTypeRegistry.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/data/SmallJsonDocument.h"
#include "velmor/data/UserFileException.h"
#include "velmor/format/JsonString.h"

namespace velmor::format {

// The names under which user files store the values of an enumeration; names are compared
// exactly, case included.
template <typename E>
using EnumNames = std::unordered_map<E, std::string>;
template <typename E>
using EnumValues = std::unordered_map<std::string, E>;

// The value's name as a JSON string in the allocator. A value without a name logs "Bad value"
// at ERROR on Format and throws UserFileException with code 1.
template <typename E>
rapidjson::Value EnumToJson(const EnumNames<E>& names, E value, rapidjson::Value::AllocatorType& allocator) {
  const auto found = names.find(value);
  if (found == names.end()) ThrowUserFileException("Bad value", 1);
  return data::MakeJsonString(found->second, allocator);
}

// The value that the JSON string names. A value that is not a string fails as GetJsonString
// does; an unknown name logs "Bad value" at ERROR on Format and throws with code 0.
template <typename E>
E EnumFromJson(const EnumValues<E>& values, const rapidjson::Value& json) {
  const auto found = values.find(GetJsonString(json));
  if (found == values.end()) ThrowUserFileException("Bad value", 0);
  return found->second;
}

namespace detail {

// The data value as a DataValue<E>; any other logs "Bad data value type" and throws code 1.
template <typename E, typename Value>
auto& EnumDataValue(Value& value) {
  using Typed = std::conditional_t<std::is_const_v<Value>, const data::DataValue<E>, data::DataValue<E>>;
  auto* typed = dynamic_cast<Typed*>(&value);
  if (typed == nullptr) ThrowUserFileException("Bad data value type", 1);
  return *typed;
}

}  // namespace detail

// Registers the enumeration's two converters under the type name, each owning its table; a
// type name registered before keeps its first converters. For the schema's constructor.
template <typename E>
void RegisterEnumFormat(data::DataTypeRegistry& registry, const std::string& typeName, EnumNames<E> names) {
  EnumValues<E> values;
  for (const auto& [value, name] : names) values.try_emplace(name, value);
  registry.Register(
      typeName,
      [names = std::move(names)](const data::DataValueBase& value, rapidjson::Value::AllocatorType& allocator) {
        return EnumToJson(names, detail::EnumDataValue<E>(value).Get(), allocator);
      },
      [values = std::move(values)](data::DataValueBase& value, const rapidjson::Value& json) {
        auto& typed = detail::EnumDataValue<E>(value);
        const data::CallerID caller;
        typed.Set(EnumFromJson(values, json), &caller);
      });
}

}  // namespace velmor::format
