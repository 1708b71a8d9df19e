#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

#include "velmor/audio/WAVDecoder.h"

namespace velmor::audio {

// Decodes our own enciphered WAV container, ".swav": the magic "SWAV", the byte count of the
// WAV as unsigned 32-bit little-endian, then the WAV bytes padded with zeros to whole 32-bit
// words (at least two) and enciphered as one big-endian word block under SwavKey(). The file is
// read and deciphered whole when the decoder is made, up to a limit of 512 MiB; then it reads
// as a WAV. One thread at a time.
class SwavDecoder : public WAVDecoder {
 public:
  static constexpr std::uint32_t kMaxPlainBytes = 512u << 20;

  // Reads the file at `path`; a missing file, a wrong magic or length, or a WAV that the
  // reader refuses makes an invalid decoder with a WARNING.
  explicit SwavDecoder(const std::filesystem::path& path);
};

// The key of SWAV payloads, for the decoder and the tool that packs them.
std::array<std::uint8_t, 16> SwavKey();

}  // namespace velmor::audio
