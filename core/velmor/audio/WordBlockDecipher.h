#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace velmor::audio {

// A block cipher's word operation: deciphers (or, for a packing tool, enciphers) n words in
// place under four key words; false, leaving the words as they were, when it cannot.
using WordBlockCipher =
    std::function<bool(std::uint32_t* words, std::size_t n, const std::array<std::uint32_t, 4>& key)>;

// Deciphers n words in place with XXTEA (corrected block TEA) under the 128-bit key. Returns
// false and leaves the words unchanged when n is below 2. Reentrant.
bool DecipherWords(std::uint32_t* words, std::size_t n, const std::array<std::uint32_t, 4>& key);

// Runs `decipher` over `length` bytes of data read as big-endian 32-bit words (length is a
// multiple of 4; bytes after the last whole word are left alone), with the 16 key bytes read
// as big-endian words, and writes the words back big-endian in place. Returns the callable's
// result; an empty callable throws std::bad_function_call. Allocates one scratch block.
bool DecipherBigEndianBlock(std::uint8_t* data, std::size_t length, const std::array<std::uint8_t, 16>& keyBytes,
                            const WordBlockCipher& decipher);

}  // namespace velmor::audio
