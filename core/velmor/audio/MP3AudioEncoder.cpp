#include "velmor/audio/MP3AudioEncoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <climits>
#include <cstdarg>

#include "velmor/logging/Log.h"

namespace velmor::audio {

struct LameState {
  lame_t handle = nullptr;
  ~LameState() {
    if (handle) lame_close(handle);
  }
};

namespace {

constexpr int kBitRateKbps = 320;

const char* LameErrorText(int code) {
  switch (code) {
    case -4:
      return "Internal LAME psycho-acoustic issue.";
    case -3:
      return "lame_init_params() not called before encoding.";
    case -2:
      return "Internal LAME malloc issue.";
    case -1:
      return "Samples to encode exceed size of LAME buffer.";
    default:
      return "Unrecognized internal LAME error.";
  }
}

// LAME prints its own notes on stderr; ours go through the log.
void Quiet(const char*, va_list) {}

}  // namespace

MP3AudioEncoder::MP3AudioEncoder(std::shared_ptr<std::ostream> stream, double sampleRate, std::uint64_t stagingFrames,
                                 unsigned channelCount)
    : AudioEncoder(std::move(stream), channelCount), startPosition_(Stream().tellp()) {
  if (!Initialise(IntegerRate(sampleRate))) {
    lame_.reset();
    return;
  }
  staging_.Allocate(2, std::max<std::uint64_t>(stagingFrames, 1));
  output_.resize(kOutputBufferBytes);
}

MP3AudioEncoder::~MP3AudioEncoder() {
  if (!finished_) Finish();
}

bool MP3AudioEncoder::Initialise(std::uint32_t rate) {
  if (GetChannelCount() != 2) {
    VELMOR_LOG_ERROR(Audio) << "MP3 Audio Encoder only supports stereo audio";
    return false;
  }
  lame_ = std::make_unique<LameState>();
  lame_->handle = lame_init();
  lame_t lame = lame_->handle;
  if (lame) {
    lame_set_errorf(lame, Quiet);
    lame_set_debugf(lame, Quiet);
    lame_set_msgf(lame, Quiet);
    lame_set_in_samplerate(lame, static_cast<int>(rate));
    lame_set_out_samplerate(lame, static_cast<int>(rate));
    lame_set_num_channels(lame, 2);
    lame_set_VBR(lame, vbr_off);
    lame_set_brate(lame, kBitRateKbps);
    lame_set_bWriteVbrTag(lame, 1);
  }
  // LAME accepts rates MP3 cannot carry by resampling to another output rate; the file must
  // keep the rate it was given.
  if (!lame || rate == 0 || rate > INT_MAX || lame_init_params(lame) < 0 ||
      lame_get_out_samplerate(lame) != static_cast<int>(rate)) {
    VELMOR_LOG_ERROR(Audio) << "MP3 Audio Encoder could not be initialised for sample rate " << rate;
    return false;
  }
  return true;
}

std::uint64_t MP3AudioEncoder::Encode(const ChannelSet& set) {
  if (!lame_ || finished_ || failed_ || set.channelCount != 2) return 0;
  std::uint64_t done = 0;
  while (done < set.frameCount) {
    // One LAME call takes at most kSamplesPerCall frames, whatever the staging set holds.
    const std::uint64_t frames =
        std::min({staging_.FrameCount(), std::uint64_t{kSamplesPerCall}, set.frameCount - done});
    if (!EncodeChunk(set, done, frames)) break;
    done += frames;
  }
  return done;
}

bool MP3AudioEncoder::EncodeChunk(const ChannelSet& set, std::uint64_t offset, std::uint64_t frames) {
  const ChannelSet staging = staging_.GetChannelSet();
  for (std::uint64_t c = 0; c < 2; ++c) {
    std::transform(set.channels[c] + offset, set.channels[c] + offset + frames, staging.channels[c], SanitizedSample);
  }
  const int bytes =
      lame_encode_buffer_ieee_float(lame_->handle, staging.channels[0], staging.channels[1], static_cast<int>(frames),
                                    output_.data(), static_cast<int>(output_.size()));
  if (bytes < 0) {
    Fail(LameErrorText(bytes));
    return false;
  }
  return WriteOutput(bytes);
}

bool MP3AudioEncoder::Finish() {
  if (lame_ && !finished_) {
    const int bytes = lame_encode_flush(lame_->handle, output_.data(), static_cast<int>(output_.size()));
    if (bytes < 0)
      Fail(LameErrorText(bytes));
    else if (WriteOutput(bytes) && !failed_)
      WriteTagFrame();
  }
  finished_ = true;
  const bool streamGood = AudioEncoder::Finish();
  return lame_ && !failed_ && streamGood;
}

bool MP3AudioEncoder::WriteOutput(int bytes) {
  if (bytes > 0) Stream().write(reinterpret_cast<const char*>(output_.data()), bytes);
  if (!Stream()) {
    Fail("Error writing MP3 buffer.");
    return false;
  }
  return true;
}

// LAME's first frame is a placeholder for this one; a stream that cannot seek keeps it.
void MP3AudioEncoder::WriteTagFrame() {
  if (startPosition_ == std::ostream::pos_type(-1)) return;
  const std::size_t bytes = lame_get_lametag_frame(lame_->handle, output_.data(), output_.size());
  if (bytes == 0 || bytes > output_.size()) return;
  std::ostream& stream = Stream();
  const auto end = stream.tellp();
  stream.seekp(startPosition_);
  stream.write(reinterpret_cast<const char*>(output_.data()), static_cast<std::streamsize>(bytes));
  stream.seekp(end);
  if (!stream) Fail("Error writing MP3 buffer.");
}

void MP3AudioEncoder::Fail(const char* message) {
  if (!failed_) VELMOR_LOG_ERROR(Audio) << message;
  failed_ = true;
}

}  // namespace velmor::audio
