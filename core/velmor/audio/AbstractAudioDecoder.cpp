#include "velmor/audio/AbstractAudioDecoder.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "velmor/logging/EscapeForLog.h"
#include "velmor/logging/Log.h"

namespace velmor::audio {

namespace {

// The source channel that feeds output channel `channel`, or none.
std::optional<std::uint32_t> SourceChannel(std::uint64_t channel, std::uint32_t sourceChannels) {
  if (channel >= 2 || sourceChannels == 0) return std::nullopt;
  if (sourceChannels == 1) return 0;
  return static_cast<std::uint32_t>(channel);
}

}  // namespace

bool AbstractAudioDecoder::Read(std::uint64_t start, ChannelSet& set) {
  const std::uint64_t length = GetLengthInFrames();
  if (!IsValid()) {
    FinishDelivery(set, 0);
    return false;
  }
  const std::uint64_t wanted = start >= length ? 0 : std::min(length - start, set.frameCount);
  std::uint64_t delivered = 0;
  bool ok = true;
  if (wanted > 0 && position_ != start) {
    position_.reset();
    ok = SeekToFrame(start);
    if (ok) position_ = start;
    else ReportFailure("could not seek to frame " + std::to_string(start));
  }
  while (ok && delivered < wanted) {
    const std::optional<std::uint64_t> frames = DecodeFrames(set, delivered, wanted - delivered);
    if (!frames) {
      ok = false;
      ReportFailure("the data is damaged at frame " + std::to_string(start + delivered));
    } else if (*frames == 0) {
      ok = false;
      ReportFailure("the data ends at frame " + std::to_string(start + delivered) + " of " + std::to_string(length));
    } else {
      delivered += std::min(*frames, wanted - delivered);
    }
  }
  position_ = ok ? std::optional<std::uint64_t>(start + delivered) : std::nullopt;
  FinishDelivery(set, delivered);
  return ok;
}

std::uint32_t AbstractAudioDecoder::GetLengthInFrames() const {
  return valid_ ? static_cast<std::uint32_t>(std::min<std::uint64_t>(format_.length, UINT32_MAX)) : 0;
}

std::uint32_t AbstractAudioDecoder::GetBitRate() const { return valid_ ? format_.bitRate : 0; }

std::uint32_t AbstractAudioDecoder::GetChannelCount() const { return valid_ ? format_.channels : 0; }

std::uint32_t AbstractAudioDecoder::GetBitsPerSample() const { return valid_ ? format_.bitsPerSample : 0; }

double AbstractAudioDecoder::GetSampleRate() const { return valid_ ? format_.sampleRate : 0.0; }

void AbstractAudioDecoder::SetFormat(const StreamFormat& format) {
  format_ = format;
  valid_ = true;
}

void AbstractAudioDecoder::ReportUnsupported(std::string_view defect) const {
  VELMOR_LOG_WARNING(Audio) << "Unsupported file: " << defect << " (" << logging::EscapeForLog(name_) << ")";
}

void AbstractAudioDecoder::ReportFailure(std::string_view what) {
  if (failureReported_) return;
  failureReported_ = true;
  VELMOR_LOG_ERROR(Audio) << "Failed to decode audio file \"" << logging::EscapeForLog(name_) << "\": " << what;
}

void WriteInterleaved(ChannelSet& set, std::uint64_t offset, const float* samples, std::uint64_t frames,
                      std::uint32_t sourceChannels) {
  for (std::uint64_t c = 0; c < set.channelCount; ++c) {
    float* out = set.channels[c] + offset;
    const std::optional<std::uint32_t> source = SourceChannel(c, sourceChannels);
    if (!source) {
      std::fill_n(out, frames, 0.0f);
      continue;
    }
    for (std::uint64_t i = 0; i < frames; ++i) out[i] = samples[i * sourceChannels + *source];
  }
}

void WritePlanar(ChannelSet& set, std::uint64_t offset, const float* const* channels, std::uint64_t frames,
                 std::uint32_t sourceChannels) {
  for (std::uint64_t c = 0; c < set.channelCount; ++c) {
    float* out = set.channels[c] + offset;
    const std::optional<std::uint32_t> source = SourceChannel(c, sourceChannels);
    if (source) std::copy_n(channels[*source], frames, out);
    else std::fill_n(out, frames, 0.0f);
  }
}

void FinishDelivery(ChannelSet& set, std::uint64_t delivered) {
  delivered = std::min(delivered, set.frameCount);
  set.ClearFrames(delivered, set.frameCount - delivered);
  set.frameCount = delivered;
  if (delivered > 0) set.silentMask = 0;
}

std::uint32_t AverageBitRate(std::uint64_t bytes, std::uint64_t frames, double sampleRate) {
  if (frames == 0) return 0;
  const double bits = static_cast<double>(bytes) * 8.0 * sampleRate / static_cast<double>(frames);
  return static_cast<std::uint32_t>(std::min(bits, double{std::numeric_limits<std::uint32_t>::max()}));
}

}  // namespace velmor::audio
