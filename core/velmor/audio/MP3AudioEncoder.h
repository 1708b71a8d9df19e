#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "velmor/audio/AudioEncoder.h"

namespace velmor::audio {

struct LameState;

// Writes MPEG Layer III through LAME: stereo only, 320 kbit/s constant bit rate, the output
// rate equal to the input rate. The first frame LAME writes is a placeholder that Finish
// replaces by LAME's tag frame (frame count, encoder delay and padding) when the stream can
// seek, so gapless decoders see the exact length. An encoder that cannot be set up (not two
// channels, a rate LAME refuses) logs an ERROR at creation, writes nothing, takes no frames
// and fails Finish.
class MP3AudioEncoder final : public AudioEncoder {
 public:
  // LAME's worst case for n samples is 1.25 × n + 7200 bytes, so one call of this many
  // samples always fits the output buffer.
  static constexpr std::size_t kOutputBufferBytes = 147'456;
  static constexpr std::size_t kSamplesPerCall = (kOutputBufferBytes - 7'200) * 4 / 5;

  // `stagingFrames` sizes the stereo set that holds the clamped samples before LAME takes them
  // (at least 1; each LAME call takes at most kSamplesPerCall of them); the rate is truncated
  // to an integer.
  MP3AudioEncoder(std::shared_ptr<std::ostream> stream, double sampleRate, std::uint64_t stagingFrames,
                  unsigned channelCount);
  // Finishes the file when Finish was not called, then releases LAME.
  ~MP3AudioEncoder() override;

  // Encodes a stereo set (clamped to ±1, NaN as 0) and writes what LAME returns. Returns 0 for a
  // set of another channel count, after Finish, and once an encode or a write has failed
  // (logged once). Allocates nothing.
  std::uint64_t Encode(const ChannelSet& set) override;
  // Flushes LAME, writes its last frames, puts the tag frame over the placeholder and flushes
  // the stream. True only when every encode and write succeeded and the stream is good; a
  // second call writes nothing more and returns the same outcome.
  bool Finish() override;

 private:
  bool Initialise(std::uint32_t rate);
  bool EncodeChunk(const ChannelSet& set, std::uint64_t offset, std::uint64_t frames);
  bool WriteOutput(int bytes);
  void WriteTagFrame();
  void Fail(const char* message);

  std::unique_ptr<LameState> lame_;
  std::ostream::pos_type startPosition_;
  ChannelBuffer staging_;
  std::vector<unsigned char> output_;
  bool failed_ = false;
  bool finished_ = false;
};

}  // namespace velmor::audio
