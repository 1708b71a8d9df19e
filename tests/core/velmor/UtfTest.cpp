#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "velmor/Utf.h"

namespace velmor {
namespace {

const std::string kUtf16Error = "Error " + std::to_string(EILSEQ) + " occurred converting UTF-16 to UTF-8.";
const std::string kUtf8Error = "Error " + std::to_string(EILSEQ) + " occurred converting UTF-8 to UTF-16.";

TEST(Utf, RoundTripsEveryPlaneThroughSurrogatePairs) {
  const char* text = "Mix \xC3\xA4 \xE2\x82\xAC \xF0\x9D\x84\x9E";  // ä, €, musical G clef
  const std::wstring utf16 = ToUtf16(text);
  EXPECT_EQ(utf16, (std::wstring{L'M', L'i', L'x', L' ', 0xE4, L' ', 0x20AC, L' ', 0xD834, 0xDD1E}));
  EXPECT_EQ(ToUtf8(utf16.c_str(), WC_ERR_INVALID_CHARS), text);
  EXPECT_EQ(ToUtf8(L"", WC_ERR_INVALID_CHARS), "");
  EXPECT_EQ(ToUtf16(""), L"");
}

TEST(Utf, WholeCodePointsInWideCharactersAreAccepted) {
  const wchar_t text[] = {static_cast<wchar_t>(0x1D11E), 0};
  EXPECT_EQ(ToUtf8(text, WC_ERR_INVALID_CHARS), "\xF0\x9D\x84\x9E");
}

TEST(Utf, UnpairedSurrogateThrowsOnlyWhenInvalidCharactersAreRejected) {
  for (const std::wstring& text : {std::wstring{L'a', 0xD834}, std::wstring{0xDD1E, L'b'}}) {
    try {
      ToUtf8(text.c_str(), WC_ERR_INVALID_CHARS);
      ADD_FAILURE() << "no exception";
    } catch (const std::range_error& error) {
      EXPECT_EQ(error.what(), kUtf16Error);
    }
  }
  EXPECT_EQ(ToUtf8(std::wstring{L'a', 0xD834, L'b'}.c_str(), 0), "a\xEF\xBF\xBD" "b");
}

TEST(Utf, MalformedUtf8Throws) {
  const char* malformed[] = {
      "\xC0\x80",          // overlong NUL
      "\xE0\x80\xAF",      // overlong slash
      "\xED\xA0\x80",      // encoded surrogate
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "ab\xE2\x82",        // cut short by the terminator
      "\x80",              // stray continuation byte
      "\xFF",
  };
  for (const char* text : malformed) {
    std::wstring result = L"old";
    try {
      ConvertUtf8ToUtf16(text, result);
      ADD_FAILURE() << "no exception";
    } catch (const std::range_error& error) {
      EXPECT_EQ(error.what(), kUtf8Error);
    }
    EXPECT_TRUE(result.empty());
  }
}

}  // namespace
}  // namespace velmor
