#pragma once

#include <filesystem>
#include <istream>
#include <memory>
#include <string>

#include "velmor/audio/AudioDecoder.h"
#include "velmor/audio/WavFormatReader.h"

namespace velmor::audio {

// Decodes a WAV file through a WavFormatReader, straight from the stream at any frame.
// One thread at a time.
class WAVDecoder : public AudioDecoder {
 public:
  // Opens the file at `path` (a path that is not a regular file is not opened); an unreadable
  // or unsupported file makes an invalid decoder, with the reader's WARNING.
  explicit WAVDecoder(const std::filesystem::path& path);

  bool Read(std::uint64_t start, ChannelSet& set) override;
  std::uint32_t GetLengthInFrames() const override { return reader_.FrameCount(); }
  // Channels × bits × rate.
  std::uint32_t GetBitRate() const override;
  std::uint32_t GetChannelCount() const override { return reader_.ChannelCount(); }
  std::uint32_t GetBitsPerSample() const override { return reader_.BitsPerSample(); }
  double GetSampleRate() const override { return reader_.SampleRate(); }
  bool IsValid() const override { return valid_; }

 protected:
  // Decodes the WAV bytes of a seekable stream; `name` names the source in log lines. A null
  // stream makes an invalid decoder without a log line: its maker has named the defect.
  WAVDecoder(std::unique_ptr<std::istream> stream, std::string name);

 private:
  // First, so that construction knows whether a stream was given before it takes it.
  bool valid_;
  std::unique_ptr<std::istream> stream_;
  WavFormatReader reader_;
};

}  // namespace velmor::audio
