#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "velmor/audio/AudioEncoder.h"

namespace velmor::audio {

// Writes RIFF/WAVE files of 16-bit PCM, interleaved. The 44-byte header sits at the stream's
// position at creation; it is written there at once (0 frames), so the file is readable from
// the start, and rewritten with the true length by Finish and by the destructor. The data
// stops short of the format's 4 GiB limit rather than wrapping its sizes.
class WavAudioEncoder final : public AudioEncoder {
 public:
  // The rate is written truncated to an integer; channelCount is 1..64.
  WavAudioEncoder(std::shared_ptr<std::ostream> stream, double sampleRate, unsigned channelCount);
  // Rewrites the header with the frames written, as Finish does.
  ~WavAudioEncoder() override;

  // Writes the set as 16-bit samples (clamped to ±1, NaN as 0; a set marked silent as zeros
  // without reading it). Takes no frames from a set
  // of another channel count, and only the frames that fit when the file reaches its size
  // limit; on a write failure it returns the frames written before it. Allocates nothing.
  std::uint64_t Encode(const ChannelSet& set) override;
  // Rewrites the header, flushes and returns to the end of the data; false when the stream
  // failed (logged).
  bool Finish() override;

 private:
  bool WriteHeader();
  bool WriteHeaderChunk(const char* header, std::streamoff begin, std::streamoff end, const char* failure);
  bool Complete();
  std::uint64_t MaxFrames() const;
  void Convert(const ChannelSet& set, std::uint64_t offset, std::uint64_t frames);

  std::ostream::pos_type headerPosition_;
  std::uint32_t sampleRate_;
  std::uint32_t byteRate_;
  std::uint64_t framesWritten_ = 0;
  // Interleaved samples of one write, sized once.
  std::vector<std::int16_t> scratch_;
  bool writeFailureReported_ = false;
  bool limitReported_ = false;
};

}  // namespace velmor::audio
