#pragma once

#include <string>

namespace velmor {

// Flag of ToUtf8: an unpaired surrogate is an error instead of becoming U+FFFD.
inline constexpr unsigned int WC_ERR_INVALID_CHARS = 0x80;

// UTF-16 text (read up to its first NUL; one code unit per wide character) as UTF-8.
// A wide character above 0xFFFF is taken as a whole code point. Throws std::range_error
// when the text cannot be converted with the given flags.
std::string ToUtf8(const wchar_t* text, unsigned int flags);

// Strict UTF-8 (read up to its first NUL) as UTF-16 code units in `result`. Malformed,
// overlong or surrogate sequences throw std::range_error; `result` is then left empty.
void ConvertUtf8ToUtf16(const char* text, std::wstring& result);

std::wstring ToUtf16(const char* text);

}  // namespace velmor
