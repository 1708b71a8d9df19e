#include "velmor/JsonMember.h"

#include <utility>

namespace velmor {

void SetOrRemoveStringMember(const std::string& name, const std::string& value, rapidjson::Value& object,
                             rapidjson::Document& document) {
  auto& allocator = document.GetAllocator();
  const auto member = object.FindMember(name.c_str());
  if (value.empty()) {
    if (member != object.MemberEnd()) object.RemoveMember(member);
    return;
  }
  // Copied with its length, so that a text holding a NUL stays whole.
  rapidjson::Value text(value.data(), static_cast<rapidjson::SizeType>(value.size()), allocator);
  if (member != object.MemberEnd()) {
    member->value = std::move(text);
    return;
  }
  object.AddMember(rapidjson::Value(name.c_str(), allocator), std::move(text), allocator);
}

}  // namespace velmor
