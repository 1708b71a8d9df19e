#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmor {

// Tolerant integer reading: leading white space is skipped, "0x" or "0X" selects base 16,
// otherwise base 10 with an optional sign; characters after the number are ignored.
// No value when no digit was read or the number lies outside the range. Never throws.
std::optional<std::int32_t> ParseInt32(std::string_view text);
std::optional<std::int64_t> ParseInt64(std::string_view text, std::int64_t minimum, std::int64_t maximum);

}  // namespace velmor
