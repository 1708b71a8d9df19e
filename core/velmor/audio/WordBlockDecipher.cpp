#include "velmor/audio/WordBlockDecipher.h"

#include <vector>

namespace velmor::audio {

namespace {

constexpr std::uint32_t kDelta = 0x9E3779B9;

std::uint32_t Mix(std::uint32_t y, std::uint32_t z, std::uint32_t sum, std::size_t p, std::uint32_t e,
                  const std::array<std::uint32_t, 4>& key) {
  return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
}

std::uint32_t LoadBigEndian(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

void StoreBigEndian(std::uint32_t word, std::uint8_t* bytes) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(word >> (24 - 8 * i));
}

}  // namespace

bool DecipherWords(std::uint32_t* words, std::size_t n, const std::array<std::uint32_t, 4>& key) {
  if (n < 2) return false;
  const std::size_t rounds = 6 + 52 / n;
  std::uint32_t sum = static_cast<std::uint32_t>(rounds * kDelta);
  std::uint32_t y = words[0];
  for (std::size_t round = 0; round < rounds; ++round) {
    const std::uint32_t e = (sum >> 2) & 3;
    for (std::size_t p = n - 1; p > 0; --p) {
      const std::uint32_t z = words[p - 1];
      y = words[p] -= Mix(y, z, sum, p, e, key);
    }
    const std::uint32_t z = words[n - 1];
    y = words[0] -= Mix(y, z, sum, 0, e, key);
    sum -= kDelta;
  }
  return true;
}

bool DecipherBigEndianBlock(std::uint8_t* data, std::size_t length, const std::array<std::uint8_t, 16>& keyBytes,
                            const WordBlockCipher& decipher) {
  std::array<std::uint32_t, 4> key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = LoadBigEndian(keyBytes.data() + 4 * i);
  std::vector<std::uint32_t> words(length / 4);
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = LoadBigEndian(data + 4 * i);
  const bool result = decipher(words.data(), words.size(), key);
  for (std::size_t i = 0; i < words.size(); ++i) StoreBigEndian(words[i], data + 4 * i);
  return result;
}

}  // namespace velmor::audio
