#include "velmor/data/UnsignedText.h"

#include <cctype>

#include "velmor/data/DataValueTraits.h"

namespace velmor::data::detail {

std::uint16_t ReadLow16Bits(std::string_view text) {
  unsigned int number = 0;
  return ParseNumber(text, number) ? static_cast<std::uint16_t>(number) : 0;
}

std::optional<std::uint16_t> ReadUnsigned16(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])) != 0) ++start;
  // Stream extraction would also take a sign, and wrap a negative number around.
  if (start == text.size() || std::isdigit(static_cast<unsigned char>(text[start])) == 0) return std::nullopt;
  unsigned int number = 0;
  if (!ParseNumber(text, number) || number > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(number);
}

}  // namespace velmor::data::detail
