#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>

#include "velmor/audio/AudioDecoder.h"

namespace velmor::audio::testing {

// The sample a synthetic source holds at a frame of a channel: deterministic, different per
// channel and per frame, within [-0.5, 0.5).
inline float SyntheticSample(std::uint64_t frame, std::uint64_t channel) {
  return static_cast<float>((frame * 7 + channel * 13) % 1000) / 1000.0f - 0.5f;
}

// A decoder over synthetic samples, with a configurable length, rate and failure.
class SyntheticDecoder : public AudioDecoder {
 public:
  struct Options {
    std::uint32_t length = 44100;
    double sampleRate = 44100;
    bool valid = true;
    // A read touching this frame fails, delivering the frames before it.
    std::optional<std::uint64_t> failAt;
    // Reads wait while it is set (to hold a job on a worker).
    std::atomic<bool>* hold = nullptr;
  };

  explicit SyntheticDecoder(Options options) : options_(options) {}

  bool Read(std::uint64_t start, ChannelSet& set) override {
    while (options_.hold != nullptr && options_.hold->load()) {
    }
    const std::uint64_t available = start < options_.length ? options_.length - start : 0;
    std::uint64_t count = std::min(available, set.frameCount);
    const bool fails = options_.failAt && *options_.failAt >= start && *options_.failAt < start + count;
    if (fails) count = *options_.failAt - start;
    for (std::uint64_t c = 0; c < set.channelCount; ++c) {
      for (std::uint64_t i = 0; i < set.frameCount; ++i) {
        set.channels[c][i] = i < count ? SyntheticSample(start + i, c) : 0.0f;
      }
    }
    set.frameCount = count;
    return !fails;
  }
  std::uint32_t GetLengthInFrames() const override { return options_.length; }
  std::uint32_t GetBitRate() const override { return 0; }
  std::uint32_t GetChannelCount() const override { return 2; }
  std::uint32_t GetBitsPerSample() const override { return 32; }
  double GetSampleRate() const override { return options_.sampleRate; }
  bool IsValid() const override { return options_.valid; }

 private:
  Options options_;
};

}  // namespace velmor::audio::testing
