#pragma once

#include <rapidjson/document.h>

#include <string>

namespace velmor {

// Sets the text member `name` of `object` to `value`, or removes the member when `value` is
// empty. A removed member's place is taken by the object's last member. New strings are
// allocated from `document`'s allocator.
void SetOrRemoveStringMember(const std::string& name, const std::string& value, rapidjson::Value& object,
                             rapidjson::Document& document);

}  // namespace velmor
