#include "velmor/format/SchemaEntries.h"

#include "velmor/data/JsonText.h"
#include "velmor/data/UserFileException.h"

namespace velmor::format {

UserFileSchemaEntry ValueEntry(std::string typeName, std::string endpointTemplate) {
  return UserFileSchemaEntry::MakeValue(std::move(typeName), std::move(endpointTemplate));
}

UserFileSchemaEntry CallbackEntry(std::string callbackKey) {
  return UserFileSchemaEntry(UserFileSchemaEntry::Callback, std::move(callbackKey));
}

UserFileSchemaEntry FixedArrayEntry(std::int32_t length, std::string indexVariable, UserFileSchemaEntry element) {
  return UserFileSchemaEntry::MakeArray(length, std::string(), std::move(indexVariable), std::move(element));
}

UserFileSchemaEntry OpenArrayEntry(std::string countKey, std::string indexVariable, UserFileSchemaEntry element) {
  return UserFileSchemaEntry::MakeArray(-1, std::move(countKey), std::move(indexVariable), std::move(element));
}

UserFileSchemaNode RequiredNode(std::string key, UserFileSchemaEntry entry) {
  return UserFileSchemaNode(std::move(key), std::move(entry));
}

UserFileSchemaNode PlaceholderNode(std::string key) { return UserFileSchemaNode(std::move(key)); }

rapidjson::Value ParseDefaultValue(const std::string& text, rapidjson::Value::AllocatorType& allocator) {
  // The document builds the value in the given allocator; only its parse stack is its own.
  rapidjson::Document document(&allocator);
  if (data::ParseJson(document, text).IsError()) {
    ThrowUserFileException("Default value does not parse: " + text, 2);
  }
  return rapidjson::Value(std::move(static_cast<rapidjson::Value&>(document)));
}

}  // namespace velmor::format
