#pragma once

#include <memory>

#include "velmor/audio/AbstractAudioDecoder.h"
#include "velmor/audio/ByteSource.h"

namespace velmor::audio {

// Decodes an Ogg Vorbis stream from a file or an in-memory download with exact seeks. An Ogg
// file holding another codec (Opus, FLAC) is not decoded. One thread at a time, any thread.
class OggVorbisDecoder final : public AbstractAudioDecoder {
 public:
  // Takes the source (null when it could not be opened); reads the stream's headers and its
  // last page at once, which blocks while an in-memory file has not received them. A source
  // that is not an Ogg Vorbis stream makes an invalid decoder with a WARNING.
  explicit OggVorbisDecoder(std::unique_ptr<ByteSource> source);
  ~OggVorbisDecoder() override;
  OggVorbisDecoder(const OggVorbisDecoder&) = delete;
  OggVorbisDecoder& operator=(const OggVorbisDecoder&) = delete;

 protected:
  bool SeekToFrame(std::uint64_t frame) override;
  std::optional<std::uint64_t> DecodeFrames(ChannelSet& set, std::uint64_t offset, std::uint64_t maxFrames) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velmor::audio
