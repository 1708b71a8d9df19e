#pragma once

#include <memory>

#include "velmor/audio/AbstractAudioDecoder.h"
#include "velmor/audio/ByteSource.h"

namespace velmor::audio {

// Decodes a FLAC stream from a file or an in-memory download with exact seeks. Samples are
// the stream's integers divided by 2^(bits − 1). A stream that is damaged stops decoding at
// the first error instead of resyncing over the rest. One thread at a time, any thread.
class FlacDecoder final : public AbstractAudioDecoder {
 public:
  // Takes the source (null when it could not be opened); reads the stream's header at once,
  // which blocks while an in-memory file has not received it. A source that is not a usable
  // FLAC stream makes an invalid decoder with a WARNING.
  explicit FlacDecoder(std::unique_ptr<ByteSource> source);
  ~FlacDecoder() override;
  FlacDecoder(const FlacDecoder&) = delete;
  FlacDecoder& operator=(const FlacDecoder&) = delete;

 protected:
  bool SeekToFrame(std::uint64_t frame) override;
  std::optional<std::uint64_t> DecodeFrames(ChannelSet& set, std::uint64_t offset, std::uint64_t maxFrames) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velmor::audio
