#include "velmor/format/JsonString.h"

#include "velmor/data/UserFileException.h"

namespace velmor::format {

std::string GetJsonString(const rapidjson::Value& value) {
  if (!value.IsString()) ThrowUserFileException("Bad JSON value type", 0);
  return std::string(value.GetString());
}

}  // namespace velmor::format
