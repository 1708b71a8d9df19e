#pragma once

#include <string>

#include <rapidjson/document.h>

namespace velmor::format {

// The text of a JSON string value, up to its first NUL character. Anything else logs "Bad JSON
// value type" at ERROR on Format and throws UserFileException with code 0. Any thread.
std::string GetJsonString(const rapidjson::Value& value);

}  // namespace velmor::format
