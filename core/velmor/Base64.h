#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

// Base64 in the text layout stored in tags and sidecar files: the standard alphabet with "="
// padding, a line feed after every 72 characters and one more at the end (so an empty payload
// is a single line feed).
std::string EncodeBase64(std::span<const std::uint8_t> bytes);

// Skips every character outside the alphabet (line breaks, padding, blanks, anything else); a
// final incomplete group gives the bytes it completes.
std::vector<std::uint8_t> DecodeBase64(std::string_view text);

}  // namespace velmor
