#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "velmor/audio/AbstractAudioDecoder.h"
#include "velmor/audio/ByteSource.h"

namespace velmor::audio {

// Decodes the audio of the container formats read through FFmpeg (AAC in ADTS or MP4/M4A,
// ALAC, MOV, 3GP, AVI, DV, FLV, MPEG program streams): the best audio stream, at its own rate,
// with the codec's priming left out. The length is exact: taken from the stream when the
// container states it, otherwise counted over every packet when the decoder is made.
class FFmpegDecoder final : public AbstractAudioDecoder {
 public:
  // Takes the source (null for one that could not be opened: the decoder is then invalid).
  // `codecParameter` names the container format when FFmpeg knows one by that name ("aac"
  // for raw ADTS); otherwise the format is probed from the bytes. Blocks while it reads the
  // header; logs "Unsupported file: ..." when the source holds no decodable audio.
  FFmpegDecoder(std::unique_ptr<ByteSource> source, std::string codecParameter);
  ~FFmpegDecoder() override;
  FFmpegDecoder(const FFmpegDecoder&) = delete;
  FFmpegDecoder& operator=(const FFmpegDecoder&) = delete;

 protected:
  bool SeekToFrame(std::uint64_t frame) override;
  std::optional<std::uint64_t> DecodeFrames(ChannelSet& set, std::uint64_t offset, std::uint64_t maxFrames) override;

 private:
  struct Library;

  // Opens the container and the decoder; the defect when the source is not usable.
  std::optional<std::string> Open(const std::string& codecParameter);
  std::optional<std::uint64_t> CountFrames();
  // Decodes the next frame into the pending samples: true when it did, false at the end,
  // nothing on a failure.
  std::optional<bool> DecodeNextFrame();
  bool ConvertFrame();

  std::unique_ptr<ByteSource> source_;
  std::unique_ptr<Library> library_;
  // Converted samples (interleaved) of the last decoded frame not yet delivered.
  std::vector<float> pending_;
  std::uint64_t pendingFrames_ = 0;
  std::uint64_t pendingOffset_ = 0;
  std::uint32_t length_ = 0;
  std::uint32_t bitRate_ = 0;
  std::uint32_t channels_ = 0;
  double sampleRate_ = 0;
};

}  // namespace velmor::audio
