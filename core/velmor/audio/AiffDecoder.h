#pragma once

#include <filesystem>
#include <memory>

#include "velmor/audio/AbstractAudioDecoder.h"

namespace velmor::audio {

// Decodes an uncompressed AIFF or AIFF-C file with JUCE's reader. One thread at a time, any
// thread.
class AiffDecoder final : public AbstractAudioDecoder {
 public:
  // Opens the file and reads its header. A path that is not a regular file or not a usable
  // AIFF file makes an invalid decoder with a WARNING.
  explicit AiffDecoder(const std::filesystem::path& path);
  ~AiffDecoder() override;
  AiffDecoder(const AiffDecoder&) = delete;
  AiffDecoder& operator=(const AiffDecoder&) = delete;

 protected:
  bool SeekToFrame(std::uint64_t frame) override;
  std::optional<std::uint64_t> DecodeFrames(ChannelSet& set, std::uint64_t offset, std::uint64_t maxFrames) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velmor::audio
