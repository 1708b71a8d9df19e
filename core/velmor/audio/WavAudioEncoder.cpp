#include "velmor/audio/WavAudioEncoder.h"

#include <algorithm>
#include <array>
#include <bit>

#include "velmor/logging/Log.h"

namespace velmor::audio {

namespace {

static_assert(std::endian::native == std::endian::little, "samples are written in memory order");

constexpr std::uint32_t kBytesPerSample = 2;
constexpr std::uint64_t kHeaderBytes = 44;
// The RIFF size (data + 36) is a 32-bit field.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;
constexpr std::size_t kScratchSamples = 32768;

void PutLittleEndian(char* at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutTag(char* at, const char (&tag)[5]) { std::copy_n(tag, 4, at); }

}  // namespace

WavAudioEncoder::WavAudioEncoder(std::shared_ptr<std::ostream> stream, double sampleRate, unsigned channelCount)
    : AudioEncoder(std::move(stream), channelCount),
      headerPosition_(Stream().tellp()),
      sampleRate_(IntegerRate(sampleRate)),
      // From the integer rate, so that byte rate = rate × block align as readers expect.
      byteRate_(static_cast<std::uint32_t>(std::uint64_t{kBytesPerSample} * sampleRate_ * channelCount)),
      scratch_(kScratchSamples) {
  if (static_cast<double>(sampleRate_) != sampleRate) {
    VELMOR_LOG_WARNING(Audio) << "WAV sample rate " << sampleRate << " is written as " << sampleRate_;
  }
  WriteHeader();
}

WavAudioEncoder::~WavAudioEncoder() { Complete(); }

bool WavAudioEncoder::Finish() { return Complete(); }

std::uint64_t WavAudioEncoder::Encode(const ChannelSet& set) {
  const std::uint64_t channels = GetChannelCount();
  if (set.channelCount != channels || channels == 0) {
    VELMOR_LOG_ERROR(Audio) << "Invalid channel set size, does not match WAV format.";
    return 0;
  }
  const std::uint64_t room = MaxFrames() - framesWritten_;
  const std::uint64_t frames = std::min(set.frameCount, room);
  if (frames < set.frameCount && !limitReported_) {
    limitReported_ = true;
    VELMOR_LOG_ERROR(Audio) << "WAV file size limit reached";
  }
  const std::uint64_t chunkFrames = kScratchSamples / channels;
  // A set known to be silent is written from zeros without reading its samples.
  const bool silent = set.IsSilent();
  if (silent) std::fill_n(scratch_.begin(), std::min(frames, chunkFrames) * channels, std::int16_t{0});
  std::uint64_t written = 0;
  while (written < frames) {
    const std::uint64_t n = std::min(chunkFrames, frames - written);
    if (!silent) Convert(set, written, n);
    Stream().write(reinterpret_cast<const char*>(scratch_.data()),
                   static_cast<std::streamsize>(n * channels * kBytesPerSample));
    if (!Stream()) {
      if (!writeFailureReported_) VELMOR_LOG_ERROR(Audio) << "Failed to write WAV sample.";
      writeFailureReported_ = true;
      break;
    }
    written += n;
    framesWritten_ += n;
  }
  return written;
}

void WavAudioEncoder::Convert(const ChannelSet& set, std::uint64_t offset, std::uint64_t frames) {
  const std::uint64_t channels = set.channelCount;
  for (std::uint64_t c = 0; c < channels; ++c) {
    const float* in = set.channels[c] + offset;
    std::int16_t* out = scratch_.data() + c;
    for (std::uint64_t i = 0; i < frames; ++i)
      out[i * channels] = static_cast<std::int16_t>(SanitizedSample(in[i]) * 32767.0f);
  }
}

std::uint64_t WavAudioEncoder::MaxFrames() const {
  return kMaxDataBytes / (std::uint64_t{kBytesPerSample} * std::max(GetChannelCount(), 1u));
}

bool WavAudioEncoder::WriteHeader() {
  const auto channels = static_cast<std::uint16_t>(GetChannelCount());
  const auto blockAlign = static_cast<std::uint16_t>(kBytesPerSample * channels);
  const auto dataBytes = static_cast<std::uint32_t>(framesWritten_ * blockAlign);
  std::array<char, kHeaderBytes> header{};
  PutTag(&header[0], "RIFF");
  PutLittleEndian(&header[4], dataBytes + 36, 4);
  PutTag(&header[8], "WAVE");
  PutTag(&header[12], "fmt ");
  PutLittleEndian(&header[16], 16, 4);
  PutLittleEndian(&header[20], 1, 2);  // PCM
  PutLittleEndian(&header[22], channels, 2);
  PutLittleEndian(&header[24], sampleRate_, 4);
  PutLittleEndian(&header[28], byteRate_, 4);
  PutLittleEndian(&header[32], blockAlign, 2);
  PutLittleEndian(&header[34], kBytesPerSample * 8, 2);
  PutTag(&header[36], "data");
  PutLittleEndian(&header[40], dataBytes, 4);
  Stream().seekp(headerPosition_);
  return WriteHeaderChunk(header.data(), 0, 12, "Failed to write WAV riff chunk.") &&
         WriteHeaderChunk(header.data(), 12, 36, "Failed to write WAV format chunk.") &&
         WriteHeaderChunk(header.data(), 36, 44, "Failed to write WAV data chunk.");
}

// Writes header bytes [begin, end) and checks that the stream then stands at `end` after the
// header position.
bool WavAudioEncoder::WriteHeaderChunk(const char* header, std::streamoff begin, std::streamoff end,
                                       const char* failure) {
  std::ostream& stream = Stream();
  stream.write(header + begin, end - begin);
  if (!stream || stream.tellp() != headerPosition_ + end) {
    VELMOR_LOG_ERROR(Audio) << failure;
    return false;
  }
  return true;
}

bool WavAudioEncoder::Complete() {
  std::ostream& stream = Stream();
  const auto end = stream.tellp();
  if (!WriteHeader()) return false;
  stream.flush();
  stream.seekp(end);
  if (!stream.good()) {
    VELMOR_LOG_ERROR(Audio) << "Failed to flush WAV header.";
    return false;
  }
  return true;
}

}  // namespace velmor::audio
