#include "velmor/JsonMember.h"

namespace velmor {

void SetOrRemoveStringMember(const std::string& name, const std::string& value, rapidjson::Value& object,
                             rapidjson::Document& document) {
  auto& allocator = document.GetAllocator();
  const auto member = object.FindMember(name.c_str());
  if (value.empty()) {
    if (member != object.MemberEnd()) object.RemoveMember(member);
    return;
  }
  if (member != object.MemberEnd()) {
    member->value.SetString(value.data(), static_cast<rapidjson::SizeType>(value.size()), allocator);
    return;
  }
  object.AddMember(rapidjson::Value(name.c_str(), allocator), rapidjson::Value(value.c_str(), allocator), allocator);
}

}  // namespace velmor
