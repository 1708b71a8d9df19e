#pragma once

#include <cstdint>

namespace velmor::format {

// The result of every document writer: Success when the text was produced and is not empty.
enum class UserFileWriteResult : std::int32_t {
  Success = 0,
  DataModelError = 1,  // a missing or invalid group, value or reference
  FormatError = 2,     // the format and the writer disagree on a key, member or index variable
  JsonError = 3,       // the document could not be rendered as text
  InternalError = 4,
};

}  // namespace velmor::format
