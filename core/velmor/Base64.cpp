#include "velmor/Base64.h"

#include <algorithm>

extern "C" {
#include <b64/cdecode.h>
#include <b64/cencode.h>
}

namespace velmor {
namespace {

// libb64 counts in int; longer payloads go through in pieces, its state carrying over.
constexpr std::size_t kPieceBytes = std::size_t{1} << 30;

// At least the characters libb64 writes for `bytes` input bytes: the groups, their line feeds
// and the block end.
std::size_t EncodedBound(std::size_t bytes) {
  const std::size_t characters = (bytes / 3 + 2) * 4;
  return characters + characters / 72 + 8;
}

}  // namespace

std::string EncodeBase64(std::span<const std::uint8_t> bytes) {
  base64_encodestate state;
  base64_init_encodestate(&state);
  std::string text(EncodedBound(bytes.size()), '\0');
  std::size_t length = 0;
  for (std::size_t offset = 0; offset < bytes.size(); offset += kPieceBytes) {
    const std::size_t piece = std::min(bytes.size() - offset, kPieceBytes);
    length += static_cast<std::size_t>(base64_encode_block(reinterpret_cast<const char*>(bytes.data() + offset),
                                                           static_cast<int>(piece), text.data() + length, &state));
  }
  length += static_cast<std::size_t>(base64_encode_blockend(text.data() + length, &state));
  text.resize(length);
  return text;
}

std::vector<std::uint8_t> DecodeBase64(std::string_view text) {
  base64_decodestate state;
  base64_init_decodestate(&state);
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
  std::size_t produced = 0;
  for (std::size_t offset = 0; offset < text.size(); offset += kPieceBytes) {
    const std::size_t piece = std::min(text.size() - offset, kPieceBytes);
    produced += static_cast<std::size_t>(base64_decode_block(text.data() + offset, static_cast<int>(piece),
                                                             reinterpret_cast<char*>(bytes.data() + produced), &state));
  }
  bytes.resize(produced);
  return bytes;
}

}  // namespace velmor
