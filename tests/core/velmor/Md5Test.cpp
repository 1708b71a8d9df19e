#include "velmor/Md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace velmor {
namespace {

std::string Hex(const Md5::Digest& digest) {
  std::string text;
  char pair[3];
  for (std::uint8_t byte : digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

std::string DigestOf(const std::string& text) {
  Md5 md5;
  md5.Append(text.data(), static_cast<std::int32_t>(text.size()));
  return Hex(md5.Finish());
}

TEST(Md5Test, GivesTheRfc1321Digests) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"}};
  for (const auto& [text, digest] : cases) EXPECT_EQ(DigestOf(text), digest) << text;
}

TEST(Md5Test, PiecesOfAnySizeGiveTheSameDigest) {
  std::string data(5000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 13);
  Md5 md5;
  for (std::size_t offset = 0, piece = 1; offset < data.size(); offset += piece, piece = piece * 2 % 1031 + 1) {
    md5.Append(data.data() + offset, static_cast<std::int32_t>(std::min(piece, data.size() - offset)));
  }
  EXPECT_EQ(Hex(md5.Finish()), DigestOf(data));
}

TEST(Md5Test, NonPositiveCountsAppendNothingAndFinishStartsAnew) {
  Md5 md5;
  md5.Append("abc", 3);
  md5.Append("xyz", 0);
  md5.Append("xyz", -5);
  EXPECT_EQ(Hex(md5.Finish()), "900150983cd24fb0d6963f7d28e17f72");
  md5.Append("a", 1);
  EXPECT_EQ(Hex(md5.Finish()), "0cc175b9c0f1b6a831c399e269772661");
}

}  // namespace
}  // namespace velmor
