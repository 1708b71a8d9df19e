#include "velmor/audio/WavFormatReader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "velmor/audio/AbstractAudioDecoder.h"
#include "velmor/logging/EscapeForLog.h"
#include "velmor/logging/Log.h"

namespace velmor::audio {

namespace {

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;
constexpr std::uint32_t kMaxSampleRate = 96000;
// Real files hold a handful of chunks; a file of millions of tiny ones is not walked to its end.
constexpr int kMaxChunks = 65536;
// What one stream read asks for; at least one frame.
constexpr std::uint64_t kScratchBytes = 65536;
// The bytes after the format tag in the sub-format of an extensible file.
constexpr unsigned char kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::uint32_t Le16(const unsigned char* p) { return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8; }
std::uint32_t Le32(const unsigned char* p) { return Le16(p) | Le16(p + 2) << 16; }

struct U8 {
  float operator()(const unsigned char* p) const { return static_cast<float>(int{p[0]} - 128) * (1.0f / 128); }
};
struct S16 {
  float operator()(const unsigned char* p) const {
    return static_cast<float>(static_cast<std::int16_t>(Le16(p))) * (1.0f / 32768);
  }
};
struct S24 {
  float operator()(const unsigned char* p) const {
    const std::int32_t value = static_cast<std::int32_t>((Le16(p) | std::uint32_t{p[2]} << 16) ^ 0x800000) - 0x800000;
    return static_cast<float>(value) * (1.0f / 8388608);
  }
};
struct F32 {
  float operator()(const unsigned char* p) const { return std::bit_cast<float>(Le32(p)); }
};
struct F64 {
  float operator()(const unsigned char* p) const {
    return static_cast<float>(std::bit_cast<double>(std::uint64_t{Le32(p)} | std::uint64_t{Le32(p + 4)} << 32));
  }
};

// Converts `frames` frames of interleaved samples into the view from frame `offset` on:
// channel 0 and 1 from the file's first two (a mono file feeds both), later ones silent.
template <typename Sample>
void ConvertFrames(const char* bytes, std::uint64_t frames, std::uint32_t channels, std::uint32_t blockAlign,
                   ChannelSet& view, std::uint64_t offset) {
  const Sample sample;
  const std::uint32_t sampleBytes = blockAlign / channels;
  for (std::uint64_t c = 0; c < view.channelCount; ++c) {
    float* out = view.channels[c] + offset;
    if (c >= 2) {
      std::fill_n(out, frames, 0.0f);
      continue;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(bytes) + (channels == 1 ? 0 : c) * sampleBytes;
    for (std::uint64_t i = 0; i < frames; ++i) out[i] = sample(in + i * blockAlign);
  }
}

// The conversion of a sample layout, or null for one that is not read.
WavFormatReader::Converter PickConverter(std::uint16_t tag, std::uint32_t bits) {
  if (tag == kPcm && bits == 8) return ConvertFrames<U8>;
  if (tag == kPcm && bits == 16) return ConvertFrames<S16>;
  if (tag == kPcm && bits == 24) return ConvertFrames<S24>;
  if (tag == kFloat && bits == 32) return ConvertFrames<F32>;
  if (tag == kFloat && bits == 64) return ConvertFrames<F64>;
  return nullptr;
}

}  // namespace

WavFormatReader::WavFormatReader(std::istream& stream, std::string name) : stream_(stream), name_(std::move(name)) {}

bool WavFormatReader::ReadHeader() {
  hasFormat_ = hasData_ = false;
  formatTag_ = 0;
  channelCount_ = sampleRate_ = blockAlign_ = bitsPerSample_ = frameCount_ = 0;
  dataStart_ = 0;
  convert_ = nullptr;
  nextFrame_.reset();
  scratch_.clear();
  header_ = Header::Unreadable;
  if (!stream_.good()) return false;
  const std::streamoff origin = stream_.tellg();
  const std::streamoff end = stream_.seekg(0, std::ios::end).tellg();
  if (origin < 0 || end < 0) {
    stream_.clear();
    return false;
  }
  stream_.seekg(origin);
  unsigned char ids[12] = {};
  stream_.read(reinterpret_cast<char*>(ids), sizeof ids);
  header_ = Header::Refused;
  if (std::memcmp(ids, "RIFF", 4) != 0) {
    Warn("Unsupported file : This file has invalid RIFF ID");
  } else if (std::memcmp(ids + 8, "WAVE", 4) != 0) {
    Warn("Unsupported file : This file has invalid WAVE ID");
  } else {
    header_ = Header::Read;
    ReadChunks(origin + 12, end);
    if (!Fault()) convert_ = PickConverter(formatTag_, bitsPerSample_);
  }
  stream_.clear();
  stream_.seekg(origin);
  return header_ == Header::Read;
}

void WavFormatReader::ReadChunks(std::streamoff position, std::streamoff end) {
  std::streamoff dataBytes = 0;
  for (int chunk = 0; chunk < kMaxChunks && !(hasFormat_ && hasData_) && end - position >= 8; ++chunk) {
    unsigned char head[8];
    if (!stream_.seekg(position).read(reinterpret_cast<char*>(head), sizeof head)) break;
    const std::uint32_t size = Le32(head + 4);
    const std::streamoff body = position + 8;
    if (std::memcmp(head, "fmt ", 4) == 0 && !hasFormat_) {
      ReadFormatChunk(size);
    } else if (std::memcmp(head, "data", 4) == 0 && !hasData_) {
      hasData_ = true;
      dataStart_ = body;
      dataBytes = std::min<std::streamoff>(size, end - body);
      if (dataBytes < size) {
        Warn("WAV data chunk claims " + std::to_string(size) + " bytes where the file holds " +
             std::to_string(dataBytes) + "; reading those");
      }
    }
    // Chunks are padded to even sizes.
    position = body + size + (size & 1);
  }
  if (blockAlign_ > 0) frameCount_ = static_cast<std::uint32_t>(dataBytes / blockAlign_);
}

void WavFormatReader::ReadFormatChunk(std::uint32_t size) {
  unsigned char format[40] = {};
  if (size < 16 || !stream_.read(reinterpret_cast<char*>(format), std::min<std::uint32_t>(size, sizeof format))) {
    return;
  }
  hasFormat_ = true;
  formatTag_ = static_cast<std::uint16_t>(Le16(format));
  channelCount_ = Le16(format + 2);
  sampleRate_ = Le32(format + 4);
  blockAlign_ = Le16(format + 12);
  bitsPerSample_ = Le16(format + 14);
  if (formatTag_ == kExtensible && size >= sizeof format &&
      std::memcmp(format + 26, kSubFormatTail, sizeof kSubFormatTail) == 0) {
    formatTag_ = static_cast<std::uint16_t>(Le16(format + 24));
  }
  if (blockAlign_ == 0) blockAlign_ = bitsPerSample_ / 8 * channelCount_;
}

std::optional<std::string> WavFormatReader::Fault() const {
  const std::string prefix = "Unsupported file : This file ";
  if (header_ == Header::Refused) return std::string();  // ReadHeader named it
  if (header_ != Header::Read) return prefix + "could not be read";
  if (!hasFormat_) return prefix + "has no valid format chunk";
  if (!hasData_) return prefix + "has no data chunk";
  if (channelCount_ == 0) return prefix + "has no channels";
  if (sampleRate_ == 0 || sampleRate_ > kMaxSampleRate) {
    return prefix + "has an unsupported sample rate of " + std::to_string(sampleRate_) + " Hz";
  }
  if (bitsPerSample_ == 0 || blockAlign_ == 0) return prefix + "has a zero sample size or block align";
  if (blockAlign_ != bitsPerSample_ / 8 * channelCount_) {
    return prefix + "has a block align of " + std::to_string(blockAlign_) + " where " +
           std::to_string(bitsPerSample_ / 8 * channelCount_) + " is expected";
  }
  if (PickConverter(formatTag_, bitsPerSample_) != nullptr) return std::nullopt;
  const std::string bits = std::to_string(bitsPerSample_) + "-bit";
  if (formatTag_ == kPcm) return prefix + "has unsupported " + bits + " integer PCM samples";
  if (formatTag_ == kFloat) return prefix + "has unsupported " + bits + " float samples";
  return prefix + "has unsupported format tag " + std::to_string(formatTag_);
}

bool WavFormatReader::IsValid() const {
  const std::optional<std::string> fault = Fault();
  if (fault && !fault->empty()) Warn(*fault);
  return !fault;
}

bool WavFormatReader::ReadFrames(std::uint64_t start, ChannelSet& view) {
  if (convert_ == nullptr) {
    ReportReadFailure("Failed to read wav, invalid file format.");
    FinishDelivery(view, 0);
    return false;
  }
  const std::uint64_t wanted = start >= frameCount_ ? 0 : std::min(frameCount_ - start, view.frameCount);
  std::uint64_t delivered = 0;
  bool ok = true;
  if (wanted > 0 && nextFrame_ != start) {
    nextFrame_.reset();
    stream_.clear();
    ok = static_cast<bool>(stream_.seekg(dataStart_ + static_cast<std::streamoff>(start * blockAlign_)));
    if (!ok) ReportReadFailure("Failed to read wav, invalid sample position.");
  }
  if (ok && wanted > 0 && scratch_.empty()) {
    scratch_.resize(std::max<std::uint64_t>(kScratchBytes / blockAlign_, 1) * blockAlign_);
  }
  while (ok && delivered < wanted) {
    const std::uint64_t frames = std::min<std::uint64_t>(wanted - delivered, scratch_.size() / blockAlign_);
    const std::uint64_t read = ReadBlock(frames, view, delivered);
    delivered += read;
    ok = read == frames;
    if (!ok) ReportReadFailure("Failed to read wav, stream error.");
  }
  if (ok) {
    nextFrame_ = start + delivered;
  } else {
    nextFrame_.reset();
    stream_.clear();
  }
  FinishDelivery(view, delivered);
  return ok;
}

std::uint64_t WavFormatReader::ReadBlock(std::uint64_t frames, ChannelSet& view, std::uint64_t offset) {
  stream_.read(scratch_.data(), static_cast<std::streamsize>(frames * blockAlign_));
  const std::uint64_t read = static_cast<std::uint64_t>(stream_.gcount()) / blockAlign_;
  convert_(scratch_.data(), read, channelCount_, blockAlign_, view, offset);
  return read;
}

void WavFormatReader::Warn(const std::string& text) const {
  VELMOR_LOG_WARNING(Audio) << text << (name_.empty() ? "" : " (" + logging::EscapeForLog(name_) + ")");
}

void WavFormatReader::ReportReadFailure(const char* text) {
  if (failureReported_) return;
  failureReported_ = true;
  VELMOR_LOG_ERROR(Audio) << text << (name_.empty() ? "" : " (" + logging::EscapeForLog(name_) + ")");
}

}  // namespace velmor::audio
