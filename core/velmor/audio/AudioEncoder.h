#pragma once

#include <cstdint>
#include <memory>
#include <ostream>

#include "velmor/audio/ChannelSet.h"

namespace velmor::audio {

// Writes one audio file from channel sets. The encoder shares the output stream (a binary
// file stream) with its creator; a stream that failed to open is accepted, and every write
// then fails with the encoder's own messages. One thread at a time, off the audio thread.
class AudioEncoder {
 public:
  virtual ~AudioEncoder() = default;
  AudioEncoder(const AudioEncoder&) = delete;
  AudioEncoder& operator=(const AudioEncoder&) = delete;

  // Writes the set's frames to the file and returns how many were taken: 0 when the set's
  // channel count is not the encoder's or the file cannot be written.
  virtual std::uint64_t Encode(const ChannelSet& set) = 0;
  // Makes the file complete and readable at this point. This base flushes the stream and
  // returns whether it is still good; false means the file is not what was encoded.
  virtual bool Finish();
  // The channel count that Encode expects.
  virtual unsigned GetChannelCount() const { return channelCount_; }

 protected:
  // A null stream is treated as one that failed to open.
  AudioEncoder(std::shared_ptr<std::ostream> stream, unsigned channelCount);

  std::ostream& Stream() const { return *stream_; }

  // A sample as the encoders store it: clamped to [−1, 1], NaN as 0 (NaN and huge values make
  // integer conversion undefined and stop LAME on an assertion).
  static float SanitizedSample(float sample) {
    if (sample != sample) return 0.0f;
    return sample < -1.0f ? -1.0f : (sample > 1.0f ? 1.0f : sample);
  }

  // The sample rate written to a file: `rate` truncated, 0 when it is not a positive rate
  // that fits 32 bits.
  static std::uint32_t IntegerRate(double rate);

 private:
  std::shared_ptr<std::ostream> stream_;
  unsigned channelCount_;
};

}  // namespace velmor::audio
