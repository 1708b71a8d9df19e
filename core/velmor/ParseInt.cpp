#include "velmor/ParseInt.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>

namespace velmor {

std::optional<std::int64_t> ParseInt64(std::string_view text, std::int64_t minimum, std::int64_t maximum) {
  const std::string terminated(text);  // strtoll needs a terminator
  const char* cursor = terminated.c_str();
  while (std::isspace(static_cast<unsigned char>(*cursor))) ++cursor;
  int base = 10;
  if (cursor[0] == '0' && (cursor[1] == 'x' || cursor[1] == 'X')) {
    cursor += 2;
    base = 16;
  }
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(cursor, &end, base);
  if (end == cursor || errno == ERANGE || value < minimum || value > maximum) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
  const auto value =
      ParseInt64(text, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
  if (!value) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

}  // namespace velmor
