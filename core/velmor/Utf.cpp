#include "velmor/Utf.h"

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace velmor {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

[[noreturn]] void ThrowConversionError(const char* direction) {
  // The system's code for an invalid multibyte or wide character.
  throw std::range_error("Error " + std::to_string(EILSEQ) + " occurred converting " + direction + ".");
}

void AppendUtf8(char32_t point, std::string& out) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

// The code point starting at `text`, advancing it; -1 for a malformed sequence.
std::int32_t DecodeUtf8(const unsigned char*& text) {
  const unsigned char lead = *text++;
  if (lead < 0x80) return lead;
  int trailing = 0;
  char32_t point = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trailing = 1, point = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trailing = 2, point = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trailing = 3, point = lead & 0x07, minimum = 0x10000;
  } else {
    return -1;
  }
  for (int i = 0; i < trailing; ++i) {
    if ((*text & 0xC0) != 0x80) return -1;  // also stops at the terminator
    point = (point << 6) | (*text++ & 0x3F);
  }
  if (point < minimum || point > 0x10FFFF || IsHighSurrogate(point) || IsLowSurrogate(point)) return -1;
  return static_cast<std::int32_t>(point);
}

}  // namespace

std::string ToUtf8(const wchar_t* text, unsigned int flags) {
  const bool strict = (flags & WC_ERR_INVALID_CHARS) != 0;
  std::string result;
  for (const wchar_t* unit = text; *unit != 0; ++unit) {
    char32_t point = static_cast<char32_t>(*unit);
    if (IsHighSurrogate(point) && IsLowSurrogate(static_cast<char32_t>(unit[1]))) {
      point = 0x10000 + ((point - 0xD800) << 10) + (static_cast<char32_t>(unit[1]) - 0xDC00);
      ++unit;
    } else if (IsHighSurrogate(point) || IsLowSurrogate(point) || point > 0x10FFFF) {
      if (strict) ThrowConversionError("UTF-16 to UTF-8");
      point = kReplacement;
    }
    AppendUtf8(point, result);
  }
  return result;
}

void ConvertUtf8ToUtf16(const char* text, std::wstring& result) {
  result.clear();
  const auto* cursor = reinterpret_cast<const unsigned char*>(text);
  while (*cursor != 0) {
    const std::int32_t point = DecodeUtf8(cursor);
    if (point < 0) {
      result.clear();
      ThrowConversionError("UTF-8 to UTF-16");
    }
    if (point >= 0x10000) {
      result += static_cast<wchar_t>(0xD800 + ((point - 0x10000) >> 10));
      result += static_cast<wchar_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    } else {
      result += static_cast<wchar_t>(point);
    }
  }
}

std::wstring ToUtf16(const char* text) {
  std::wstring result;
  ConvertUtf8ToUtf16(text, result);
  return result;
}

}  // namespace velmor
