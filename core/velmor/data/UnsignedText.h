#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmor::data::detail {

// The low 16 bits of an unsigned 32-bit number read by stream extraction (white space before
// it skipped, anything after it ignored); 0 when the text does not read. For stored texts.
std::uint16_t ReadLow16Bits(std::string_view text);
// A number of decimal digits (white space before it skipped, anything after it ignored) of at
// most 65535; none otherwise. For texts from commands, where a bad text must be refused.
std::optional<std::uint16_t> ReadUnsigned16(std::string_view text);

}  // namespace velmor::data::detail
