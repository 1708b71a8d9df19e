#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "velmor/audio/WordBlockDecipher.h"

namespace velmor::audio {

// The standard XXTEA encryption, the inverse of DecipherWords; the SWAV tests pack with it too.
bool EncipherWords(std::uint32_t* v, std::size_t n, const std::array<std::uint32_t, 4>& key);

bool EncipherWords(std::uint32_t* v, std::size_t n, const std::array<std::uint32_t, 4>& key) {
  if (n < 2) return false;
  std::size_t rounds = 6 + 52 / n;
  std::uint32_t sum = 0;
  std::uint32_t z = v[n - 1];
  while (rounds-- > 0) {
    sum += 0x9E3779B9;
    const std::uint32_t e = (sum >> 2) & 3;
    for (std::size_t p = 0; p < n; ++p) {
      const std::uint32_t y = v[(p + 1) % n];
      z = v[p] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
    }
  }
  return true;
}

namespace {

constexpr std::array<std::uint32_t, 4> kKey = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};

std::vector<std::uint32_t> Words(std::size_t n) {
  std::vector<std::uint32_t> words(n);
  for (std::size_t i = 0; i < n; ++i) words[i] = static_cast<std::uint32_t>(i * 0x9E3779B1u + 0x1234);
  return words;
}

std::vector<std::uint8_t> BigEndianBytes(const std::vector<std::uint32_t>& words) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint32_t word : words) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(word >> shift));
  }
  return bytes;
}

TEST(WordBlockDecipherTest, DeciphersWhatTheStandardEncryptionEnciphered) {
  for (const std::size_t n : {2u, 3u, 5u, 52u, 53u, 1000u}) {
    const std::vector<std::uint32_t> plain = Words(n);
    std::vector<std::uint32_t> words = plain;
    ASSERT_TRUE(EncipherWords(words.data(), n, kKey));
    EXPECT_NE(words, plain) << n;
    EXPECT_TRUE(DecipherWords(words.data(), n, kKey)) << n;
    EXPECT_EQ(words, plain) << n;
  }
}

TEST(WordBlockDecipherTest, MatchesThePublishedAnswerForZeroKeyAndData) {
  std::vector<std::uint32_t> words = {0x053704AB, 0x575D8C80};
  EXPECT_TRUE(DecipherWords(words.data(), words.size(), {0, 0, 0, 0}));
  EXPECT_EQ(words, (std::vector<std::uint32_t>{0, 0}));
}

TEST(WordBlockDecipherTest, FewerThanTwoWordsAreLeftUnchanged) {
  std::uint32_t word = 0xDEADBEEF;
  EXPECT_FALSE(DecipherWords(&word, 1, kKey));
  EXPECT_EQ(word, 0xDEADBEEFu);
  std::uint8_t bytes[4] = {1, 2, 3, 4};
  EXPECT_FALSE(DecipherBigEndianBlock(bytes, 4, {}, DecipherWords));
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[3], 4);
}

TEST(WordBlockDecipherTest, BlocksAreBigEndianWordsUnderABigEndianKey) {
  const std::vector<std::uint8_t> keyBytes = BigEndianBytes({kKey.begin(), kKey.end()});
  std::array<std::uint8_t, 16> key{};
  std::copy(keyBytes.begin(), keyBytes.end(), key.begin());
  std::vector<std::uint32_t> words = Words(3);
  ASSERT_TRUE(EncipherWords(words.data(), words.size(), kKey));
  std::vector<std::uint8_t> bytes = BigEndianBytes(words);
  EXPECT_TRUE(DecipherBigEndianBlock(bytes.data(), bytes.size(), key, DecipherWords));
  EXPECT_EQ(bytes, BigEndianBytes(Words(3)));
  // The wrapper serves the encryption too, which the packing of files relies on.
  EXPECT_TRUE(DecipherBigEndianBlock(bytes.data(), bytes.size(), key, EncipherWords));
  EXPECT_EQ(bytes, BigEndianBytes(words));
}

TEST(WordBlockDecipherTest, AnEmptyCallableThrows) {
  std::uint8_t bytes[8] = {};
  EXPECT_THROW(DecipherBigEndianBlock(bytes, sizeof bytes, {}, WordBlockCipher()), std::bad_function_call);
}

}  // namespace
}  // namespace velmor::audio
