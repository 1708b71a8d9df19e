#include "velmor/audio/SwavDecoder.h"

#include <bit>
#include <cstring>
#include <sstream>
#include <string>

#include "velmor/audio/ByteSource.h"
#include "velmor/audio/WordBlockDecipher.h"
#include "velmor/logging/EscapeForLog.h"
#include "velmor/logging/Log.h"

namespace velmor::audio {

namespace {

constexpr std::uint64_t kHeaderBytes = 8;

void ReportUnsupported(const std::string& defect, const std::filesystem::path& path) {
  VELMOR_LOG_WARNING(Audio) << "Unsupported file: " << defect << " (" << logging::EscapeForLog(path.string()) << ")";
}

// The payload bytes a plain length is stored in: whole words, at least two.
std::uint64_t PaddedBytes(std::uint64_t plainBytes) { return std::max<std::uint64_t>((plainBytes + 3) / 4 * 4, 8); }

// The deciphered WAV bytes of the file as a stream, or null (with a WARNING) when the file
// cannot be read or is not a well-formed SWAV file.
std::unique_ptr<std::istream> OpenSwav(const std::filesystem::path& path) {
  const std::unique_ptr<ByteSource> source = OpenFileByteSource(path);
  if (!source) {
    ReportUnsupported("the SWAV file cannot be opened", path);
    return nullptr;
  }
  unsigned char header[kHeaderBytes] = {};
  if (source->Read(header, sizeof header) != static_cast<std::int64_t>(sizeof header) ||
      std::memcmp(header, "SWAV", 4) != 0) {
    ReportUnsupported("not an SWAV file", path);
    return nullptr;
  }
  const std::uint32_t plainBytes =
      header[4] | std::uint32_t{header[5]} << 8 | std::uint32_t{header[6]} << 16 | std::uint32_t{header[7]} << 24;
  const std::uint64_t payloadBytes = source->Length() - kHeaderBytes;
  if (plainBytes > SwavDecoder::kMaxPlainBytes || PaddedBytes(plainBytes) != payloadBytes) {
    ReportUnsupported("the SWAV length " + std::to_string(plainBytes) + " does not fit its " +
                          std::to_string(payloadBytes) + " payload bytes",
                      path);
    return nullptr;
  }
  std::string bytes(payloadBytes, '\0');
  if (source->Read(bytes.data(), bytes.size()) != static_cast<std::int64_t>(bytes.size())) {
    ReportUnsupported("the SWAV payload cannot be read", path);
    return nullptr;
  }
  DecipherBigEndianBlock(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size(), SwavKey(), DecipherWords);
  bytes.resize(plainBytes);
  return std::make_unique<std::istringstream>(std::move(bytes));
}

}  // namespace

SwavDecoder::SwavDecoder(const std::filesystem::path& path) : WAVDecoder(OpenSwav(path), path.string()) {}

std::array<std::uint8_t, 16> SwavKey() {
  // Assembled from pieces at run time, so that the key never stands whole in the source.
  static constexpr std::uint32_t kPieces[4] = {0x5F3A91C4, 0x0D6E27B8, 0xA4C1F053, 0x3B98E6D2};
  static constexpr std::uint32_t kTwist = 0x6C8E9CF5;
  std::array<std::uint8_t, 16> key{};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::uint32_t word = std::rotl(kPieces[i] ^ kTwist, static_cast<int>(7 * i + 3));
    for (std::size_t j = 0; j < 4; ++j) key[4 * i + j] = static_cast<std::uint8_t>(word >> (24 - 8 * j));
  }
  return key;
}

}  // namespace velmor::audio
