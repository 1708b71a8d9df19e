#pragma once

#include <cstdint>

#include "velmor/audio/ChannelSet.h"

namespace velmor::audio {

// Reads one audio file as float frames at the file's own rate, from any frame on. Every
// decoder delivers the same layout: two channels, a mono file duplicated, channels past the
// second left out. One thread at a time, any thread.
class AudioDecoder {
 public:
  virtual ~AudioDecoder() = default;

  // Fills the set from frame `start` on with min(length − start, set.frameCount) frames,
  // zeroes the rest of the set and sets its frameCount to the frames delivered. A read wholly
  // past the end delivers 0 frames and succeeds; false means an I/O or decode failure (the
  // frames before it are delivered).
  virtual bool Read(std::uint64_t start, ChannelSet& set) = 0;
  virtual std::uint32_t GetLengthInFrames() const = 0;
  // Bits per second: exact for PCM, the average for compressed formats.
  virtual std::uint32_t GetBitRate() const = 0;
  // The channels of the file itself (delivery is always two).
  virtual std::uint32_t GetChannelCount() const = 0;
  // Bits of one stored sample; 0 for compressed formats.
  virtual std::uint32_t GetBitsPerSample() const = 0;
  virtual double GetSampleRate() const = 0;
  // Whether the source opened and its format is usable; when not, a WARNING naming the
  // defect was logged when the decoder was made.
  virtual bool IsValid() const = 0;
};

}  // namespace velmor::audio
