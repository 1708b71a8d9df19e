#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "velmor/audio/AbstractAudioDecoder.h"
#include "velmor/audio/ByteSource.h"

namespace velmor::audio {

// Decodes MPEG audio (MP3 and its layers I and II) through libmpg123, gapless: a file made by
// LAME from N frames decodes to exactly N frames. The whole source is scanned when the decoder
// is made, so the length is exact and every seek lands on the frame asked for.
class Mp3Decoder final : public AbstractAudioDecoder {
 public:
  // Takes the source (null for one that could not be opened: the decoder is then invalid).
  // Blocks while it scans the source; logs "Unsupported file: ..." when it holds no MPEG audio.
  explicit Mp3Decoder(std::unique_ptr<ByteSource> source);
  ~Mp3Decoder() override;
  Mp3Decoder(const Mp3Decoder&) = delete;
  Mp3Decoder& operator=(const Mp3Decoder&) = delete;

 protected:
  bool SeekToFrame(std::uint64_t frame) override;
  std::optional<std::uint64_t> DecodeFrames(ChannelSet& set, std::uint64_t offset, std::uint64_t maxFrames) override;

 private:
  struct Library;

  // Opens and scans the stream; the defect when it is not usable MPEG audio.
  std::optional<std::string> Open();
  bool StartsWithConsecutiveFrames();

  std::unique_ptr<ByteSource> source_;
  std::unique_ptr<Library> library_;
  std::vector<float> scratch_;
  std::uint32_t length_ = 0;
  std::uint32_t bitRate_ = 0;
  std::uint32_t channels_ = 0;
  double sampleRate_ = 0;
};

}  // namespace velmor::audio
