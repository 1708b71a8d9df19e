#include "velmor/audio/AudioEncoder.h"

#include <limits>

namespace velmor::audio {

AudioEncoder::AudioEncoder(std::shared_ptr<std::ostream> stream, unsigned channelCount)
    // An ostream without a buffer is bad from the start, so every write fails cleanly.
    : stream_(stream ? std::move(stream) : std::make_shared<std::ostream>(nullptr)), channelCount_(channelCount) {}

bool AudioEncoder::Finish() {
  stream_->flush();
  return stream_->good();
}

std::uint32_t AudioEncoder::IntegerRate(double rate) {
  // The range check comes first: converting NaN or a value out of range is undefined.
  if (!(rate >= 1.0 && rate < static_cast<double>(std::numeric_limits<std::uint32_t>::max()) + 1.0)) return 0;
  return static_cast<std::uint32_t>(rate);
}

}  // namespace velmor::audio
