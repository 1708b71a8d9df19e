#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace velmor::format {

struct UserFileSchemaNode;

// One entry of a format tree that mirrors a JSON document: a value leaf naming a data value by
// an endpoint template, an array with the entry of its elements, an object with its members,
// or a custom leaf that the caller's callbacks handle.
struct UserFileSchemaEntry {
  enum Kind : std::int32_t { Value = 0, Array = 1, Object = 2, Callback = 3 };

  // Any kind, with its text: the endpoint template of a value leaf, the variable an array
  // binds (empty: none), the key handed to the callbacks of a custom leaf.
  UserFileSchemaEntry(Kind kind, std::string text);
  // A value leaf converted by the type specifier.
  static UserFileSchemaEntry MakeValue(std::string typeSpecifier, std::string endpointTemplate);
  // An array of `arrayLength` elements; a negative length is asked of the length callbacks
  // under `lengthName`.
  static UserFileSchemaEntry MakeArray(std::int32_t arrayLength, std::string lengthName, std::string variable,
                                       UserFileSchemaEntry element);
  // Appends a member to an object entry.
  void AddMember(UserFileSchemaNode member);

  Kind kind;
  std::string text;
  std::string typeSpecifier;
  std::int32_t arrayLength = 0;
  std::string lengthName;
  std::vector<UserFileSchemaEntry> element;  // at most one
  std::vector<UserFileSchemaNode> members;
};

// A member of an object entry: its key, its entry (none: a placeholder written as null and
// skipped when reading) and its default (none: the member is required).
struct UserFileSchemaNode {
  explicit UserFileSchemaNode(std::string key);
  UserFileSchemaNode(std::string key, UserFileSchemaEntry child);
  // The default keeps its strings in the allocator it was made with, which must outlive it.
  UserFileSchemaNode(std::string key, UserFileSchemaEntry child, rapidjson::Value defaultValue);

  std::string key;
  std::vector<UserFileSchemaEntry> child;  // at most one
  std::shared_ptr<const rapidjson::Value> defaultValue;
};

}  // namespace velmor::format
