#include "velmor/data/UserFileSchemaEntry.h"

#include <utility>

namespace velmor::format {

UserFileSchemaEntry::UserFileSchemaEntry(Kind entryKind, std::string entryText)
    : kind(entryKind), text(std::move(entryText)) {}

UserFileSchemaEntry UserFileSchemaEntry::MakeValue(std::string type, std::string endpointTemplate) {
  UserFileSchemaEntry entry(Value, std::move(endpointTemplate));
  entry.typeSpecifier = std::move(type);
  return entry;
}

UserFileSchemaEntry UserFileSchemaEntry::MakeArray(std::int32_t length, std::string lengthName, std::string variable,
                                                   UserFileSchemaEntry element) {
  UserFileSchemaEntry entry(Array, std::move(variable));
  entry.arrayLength = length;
  entry.lengthName = std::move(lengthName);
  entry.element.reserve(1);
  entry.element.push_back(std::move(element));
  return entry;
}

void UserFileSchemaEntry::AddMember(UserFileSchemaNode member) { members.push_back(std::move(member)); }

UserFileSchemaNode::UserFileSchemaNode(std::string memberKey) : key(std::move(memberKey)) {}

UserFileSchemaNode::UserFileSchemaNode(std::string memberKey, UserFileSchemaEntry entry) : key(std::move(memberKey)) {
  child.push_back(std::move(entry));
}

UserFileSchemaNode::UserFileSchemaNode(std::string memberKey, UserFileSchemaEntry entry, rapidjson::Value value)
    : UserFileSchemaNode(std::move(memberKey), std::move(entry)) {
  defaultValue = std::make_shared<const rapidjson::Value>(std::move(value));
}

}  // namespace velmor::format
