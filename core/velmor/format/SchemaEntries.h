#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include <rapidjson/document.h>

#include "velmor/data/UserFileSchemaEntry.h"

namespace velmor::format {

// The building blocks of a user file's schema table. Members keep argument order, which is
// the order they are read in and the order of keys in written files.

// A value leaf: the data value at the endpoint template, converted by the named format.
UserFileSchemaEntry ValueEntry(std::string typeName, std::string endpointTemplate);
// A leaf handed to the caller's value callbacks under the key.
UserFileSchemaEntry CallbackEntry(std::string callbackKey);
// An array of exactly `length` elements (not negative); `indexVariable` may be empty.
UserFileSchemaEntry FixedArrayEntry(std::int32_t length, std::string indexVariable, UserFileSchemaEntry element);
// An array of any length, whose length the caller's length callbacks give under the count key.
UserFileSchemaEntry OpenArrayEntry(std::string countKey, std::string indexVariable, UserFileSchemaEntry element);

// A member without default: reading fails when the file lacks it.
UserFileSchemaNode RequiredNode(std::string key, UserFileSchemaEntry entry);
// A member without entry: skipped when reading, written as null for the writer to fill in.
UserFileSchemaNode PlaceholderNode(std::string key);

// An object whose members are the nodes in argument order.
template <typename... Nodes>
UserFileSchemaEntry ObjectEntry(Nodes&&... nodes) {
  UserFileSchemaEntry entry(UserFileSchemaEntry::Object, std::string());
  entry.members.reserve(sizeof...(Nodes));
  (entry.AddMember(std::forward<Nodes>(nodes)), ...);
  return entry;
}

// The JSON text parsed with the user files' parser into the allocator, at full precision.
// Text that does not parse logs on Format and throws UserFileException with code 2: the table
// that holds it is faulty.
rapidjson::Value ParseDefaultValue(const std::string& text, rapidjson::Value::AllocatorType& allocator);

}  // namespace velmor::format
