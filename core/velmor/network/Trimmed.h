#pragma once

#include <string_view>

namespace velmor::network {

// Blanks, tabs, line and page breaks.
inline constexpr std::string_view kWhiteSpace = " \t\f\v\n\r";

// The text without the white space at either end.
inline std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

}  // namespace velmor::network
