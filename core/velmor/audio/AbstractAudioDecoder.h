#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "velmor/audio/AudioDecoder.h"

namespace velmor::audio {

// The read contract shared by the decoders of compressed formats: clipping to the length,
// seeking only when a read does not follow the previous one, zeroing what was not delivered
// and reporting a failure of one file once.
class AbstractAudioDecoder : public AudioDecoder {
 public:
  bool Read(std::uint64_t start, ChannelSet& set) final;
  // What SetFormat recorded; zero while the decoder is not valid.
  std::uint32_t GetLengthInFrames() const final;
  std::uint32_t GetBitRate() const final;
  std::uint32_t GetChannelCount() const final;
  std::uint32_t GetBitsPerSample() const final;
  double GetSampleRate() const final;
  bool IsValid() const final { return valid_; }

 protected:
  // What a decoder finds when it opens its source.
  struct StreamFormat {
    std::uint64_t length = 0;  // frames
    double sampleRate = 0.0;
    std::uint32_t channels = 0;
    std::uint32_t bitsPerSample = 0;  // 0 for lossy formats
    std::uint32_t bitRate = 0;
  };

  // `name` identifies the source in log lines (a path, or the in-memory file).
  explicit AbstractAudioDecoder(std::string name) : name_(std::move(name)) {}

  // Positions the decoder so that the next DecodeFrames starts at `frame` (< length).
  virtual bool SeekToFrame(std::uint64_t frame) = 0;
  // Decodes up to maxFrames frames at the position into the set from frame `offset` on,
  // as WriteInterleaved/WritePlanar deliver them; returns the frames written, 0 at the end
  // of the data, or nothing on a failure.
  virtual std::optional<std::uint64_t> DecodeFrames(ChannelSet& set, std::uint64_t offset,
                                                    std::uint64_t maxFrames) = 0;

  // Makes the decoder valid with the format its source holds.
  void SetFormat(const StreamFormat& format);
  // WARNING "Unsupported file: <defect>" for a source that cannot be decoded at all; the
  // decoder stays invalid.
  void ReportUnsupported(std::string_view defect) const;
  // One ERROR line per decoder, however often its data fails.
  void ReportFailure(std::string_view what);
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  StreamFormat format_;
  bool valid_ = false;
  // The frame the next DecodeFrames starts at, when known.
  std::optional<std::uint64_t> position_;
  bool failureReported_ = false;
};

// Writes `frames` interleaved frames of `sourceChannels` channels into the set from frame
// `offset` on, in the decoders' shared layout (mono duplicated, channels after two dropped).
void WriteInterleaved(ChannelSet& set, std::uint64_t offset, const float* samples, std::uint64_t frames,
                      std::uint32_t sourceChannels);
// The same for one pointer per source channel.
void WritePlanar(ChannelSet& set, std::uint64_t offset, const float* const* channels, std::uint64_t frames,
                 std::uint32_t sourceChannels);
// Zeroes the set after the `delivered` frames and makes them its frame count.
void FinishDelivery(ChannelSet& set, std::uint64_t delivered);
// The average bits per second of `bytes` that hold `frames` frames at `sampleRate`; 0 without
// frames, at most the u32 maximum.
std::uint32_t AverageBitRate(std::uint64_t bytes, std::uint64_t frames, double sampleRate);

}  // namespace velmor::audio
