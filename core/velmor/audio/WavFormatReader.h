#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "velmor/audio/ChannelSet.h"

namespace velmor::audio {

// Reads the RIFF WAVE file in a seekable input stream: 8-bit unsigned, 16- and 24-bit PCM and
// 32- and 64-bit float samples, plain or extensible, 1 to 96000 Hz. The stream is not owned
// and must outlive the reader. One thread at a time.
//
// Use: ReadHeader, then IsValid, then ReadFrames at any frame.
class WavFormatReader {
 public:
  // `name` names the source at the end of log lines ("" for none).
  explicit WavFormatReader(std::istream& stream, std::string name = {});

  // Checks the RIFF and WAVE ids (a WARNING "Unsupported file : This file has invalid RIFF ID"
  // or "... invalid WAVE ID" when wrong) and walks the chunks for the format and the data.
  // A data chunk larger than the stream counts only the bytes that exist. Restores the stream
  // position. False when the stream cannot be read or the ids are wrong.
  bool ReadHeader();
  // Whether the header was read and describes samples this reader converts; when not, logs a
  // WARNING naming the fault.
  bool IsValid() const;
  // Fills the view from frame `start` on with min(frame count − start, view frames) frames
  // (a mono file fills both channels, channels past the second get zeros), zeroes the rest
  // and sets the view's frame count to the frames delivered. A read wholly past the end
  // delivers 0 frames and succeeds. False, with one ERROR line per reader, when the header is
  // not valid, the position cannot be reached or the stream fails; the frames read before a
  // failure are delivered.
  bool ReadFrames(std::uint64_t start, ChannelSet& view);

  std::uint32_t SampleRate() const { return sampleRate_; }
  std::uint32_t FrameCount() const { return frameCount_; }
  std::uint32_t ChannelCount() const { return channelCount_; }
  std::uint32_t BitsPerSample() const { return bitsPerSample_; }

  // Converts frames of interleaved samples into a view from a frame offset on.
  using Converter = void (*)(const char* bytes, std::uint64_t frames, std::uint32_t channels, std::uint32_t blockAlign,
                             ChannelSet& view, std::uint64_t offset);

 private:
  enum class Header { NotRead, Unreadable, Refused, Read };

  void ReadChunks(std::streamoff position, std::streamoff end);
  void ReadFormatChunk(std::uint32_t size);
  std::optional<std::string> Fault() const;
  // Reads and converts up to `frames` frames into the view from frame `offset` on; returns
  // the whole frames read.
  std::uint64_t ReadBlock(std::uint64_t frames, ChannelSet& view, std::uint64_t offset);
  void Warn(const std::string& text) const;
  void ReportReadFailure(const char* text);

  std::istream& stream_;
  std::string name_;
  Header header_ = Header::NotRead;
  bool hasFormat_ = false;
  bool hasData_ = false;
  std::uint16_t formatTag_ = 0;
  std::uint32_t channelCount_ = 0;
  std::uint32_t sampleRate_ = 0;
  std::uint32_t blockAlign_ = 0;
  std::uint32_t bitsPerSample_ = 0;
  std::streamoff dataStart_ = 0;
  std::uint32_t frameCount_ = 0;
  // Converts the samples of the file; null until a header passes IsValid's checks.
  Converter convert_ = nullptr;
  // The frame the stream stands at, when known, so sequential reads do not seek.
  std::optional<std::uint64_t> nextFrame_;
  std::vector<char> scratch_;
  bool failureReported_ = false;
};

}  // namespace velmor::audio
