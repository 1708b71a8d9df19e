#include "velmor/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmor {
namespace {

std::vector<std::uint8_t> Bytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return bytes;
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(Base64Test, EncodesTheStandardAlphabetWithPaddingAndAFinalLineFeed) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "\n"}, {"f", "Zg==\n"}, {"fo", "Zm8=\n"}, {"foo", "Zm9v\n"}, {"foobar", "Zm9vYmFy\n"},
      {"\xfb\xff", "+/8=\n"}};
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(EncodeBase64(Bytes(plain)), encoded) << plain;
    EXPECT_EQ(DecodeBase64(encoded), Bytes(plain)) << encoded;
  }
}

TEST(Base64Test, BreaksLinesAfterEvery72Characters) {
  const std::string full = EncodeBase64(Bytes(54));
  ASSERT_EQ(full.size(), 74u);
  EXPECT_EQ(full.substr(72), "\n\n");
  EXPECT_EQ(full.find_first_of("\n="), 72u);

  const std::string longer = EncodeBase64(Bytes(55));
  ASSERT_EQ(longer.size(), 72u + 1 + 4 + 1);
  EXPECT_EQ(longer[72], '\n');
  EXPECT_EQ(longer.substr(75), "==\n");

  const std::string many = EncodeBase64(Bytes(1000));
  std::size_t lineStart = 0;
  for (std::size_t end = many.find('\n'); end != std::string::npos; end = many.find('\n', lineStart)) {
    if (end + 1 < many.size()) {
      EXPECT_EQ(end - lineStart, 72u);
    }
    lineStart = end + 1;
  }
}

TEST(Base64Test, DecodingIgnoresLineLayoutAndForeignCharacters) {
  const std::vector<std::uint8_t> bytes = Bytes(200);
  const std::string encoded = EncodeBase64(bytes);
  std::string unbroken;
  std::string rebroken;
  for (char c : encoded) {
    if (c == '\n') continue;
    unbroken += c;
    rebroken += c;
    if (rebroken.size() % 7 == 0) rebroken += "\r\n";
  }
  EXPECT_EQ(DecodeBase64(unbroken), bytes);
  EXPECT_EQ(DecodeBase64(rebroken), bytes);
  EXPECT_EQ(DecodeBase64("Zm9v YmFy!\x80*"), Bytes("foobar"));
  // A final incomplete group gives the bytes it completes.
  EXPECT_EQ(DecodeBase64("Zm9vYg"), Bytes("foob"));
  EXPECT_EQ(DecodeBase64("Zm9vYmE"), Bytes("fooba"));
  EXPECT_EQ(DecodeBase64("Zm9vY"), Bytes("foo"));
  EXPECT_TRUE(DecodeBase64("").empty());
}

}  // namespace
}  // namespace velmor
