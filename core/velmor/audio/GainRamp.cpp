#include "velmor/audio/GainRamp.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "velmor/audio/SampleLoops.h"
#include "velmor/logging/RealtimeLog.h"

namespace velmor::audio {
namespace {

// A frame count truncated toward zero to 32 signed bits; values no integer can hold give 0.
std::int64_t TruncateFrames(double frames) {
  if (!(std::fabs(frames) < 9.2e18)) return 0;
  return static_cast<std::int32_t>(static_cast<std::int64_t>(frames));
}

// Gain 1 leaves the samples, 0 writes zeros, anything else (not-a-number too) multiplies.
void ApplyConstantGain(const ChannelSet& set, std::uint64_t channelCount, std::uint64_t startFrame,
                       std::uint64_t frameCount, float gain) {
  if (gain == 1.0f || frameCount == 0) return;
  for (std::uint64_t i = 0; i < channelCount; ++i) {
    float* samples = set.channels[i] + startFrame;
    if (gain == 0.0f) std::fill_n(samples, frameCount, 0.0f);
    else samples::Multiply(samples, frameCount, gain);
  }
}

// Frame startFrame + t gets the gain t × step + start, for t < frameCount. The gains are
// computed once per chunk, with the first channel, and kept on the stack for the others.
void ApplyLine(const ChannelSet& set, std::uint64_t channelCount, std::uint64_t startFrame, std::uint64_t frameCount,
               float start, float step) {
  if (channelCount == 0) return;
  constexpr std::uint64_t kChunk = 256;
  std::array<float, kChunk> gains;
  for (std::uint64_t first = 0; first < frameCount; first += kChunk) {
    const std::uint64_t n = std::min(kChunk, frameCount - first);
    samples::MultiplyByLine(set.channels[0] + startFrame + first, gains.data(), static_cast<std::int32_t>(first),
                            static_cast<std::int32_t>(n), start, step);
    for (std::uint64_t i = 1; i < channelCount; ++i) {
      samples::MultiplyEach(set.channels[i] + startFrame + first, gains.data(), n);
    }
  }
}

}  // namespace

bool GainRamp::CanStart(const char* quantity, double value) const {
  // Not-a-number is refused too: it would turn every later sample into not-a-number.
  if (!(value > 0.0)) {
    VELMOR_LOG_REALTIME_ERROR(Audio) << "The " << quantity << " of a ramp: " << value << " must be a positive value";
    return false;
  }
  if (ramping_) {
    VELMOR_LOG_REALTIME_ERROR(Audio) << "You should stop the current gain ramp before starting a new one";
    return false;
  }
  return true;
}

void GainRamp::Begin(double fromGain, double toGain, double durationFrames, double increment) {
  durationFrames_ = durationFrames;
  increment_ = increment;
  startGain_ = currentGain_ = fromGain;
  targetGain_ = toGain;
  remainingFrames_ = TruncateFrames(durationFrames);
  ramping_ = true;
}

void GainRamp::Start(double durationSeconds, double fromGain, double toGain) {
  if (!CanStart("duration", durationSeconds)) return;
  const double durationFrames = durationSeconds * sampleRate_;
  Begin(fromGain, toGain, durationFrames, (toGain - fromGain) / durationFrames);
}

void GainRamp::StartWithRate(double gainPerSecond, double fromGain, double toGain) {
  if (!CanStart("rate gain", gainPerSecond)) return;
  double increment = gainPerSecond / sampleRate_;
  if (!(fromGain < toGain)) increment = -increment;
  Begin(fromGain, toGain, (toGain - fromGain) / increment, increment);
}

void GainRamp::Apply(const ChannelSet& set, std::uint64_t channelCount, std::uint64_t frameCount,
                     std::uint64_t startFrame) {
  if (!ramping_) {
    ApplyConstantGain(set, channelCount, startFrame, frameCount, static_cast<float>(targetGain_));
    return;
  }
  const std::uint64_t m = std::min(frameCount, static_cast<std::uint64_t>(std::max<std::int64_t>(remainingFrames_, 0)));
  const float e = static_cast<float>(currentGain_);
  const float f = static_cast<float>(static_cast<double>(m) * increment_ + e);
  if (e == f) {
    ApplyConstantGain(set, channelCount, startFrame, m, e);
  } else if (m > 0) {
    const float step = m >= 2 ? (f - e) / static_cast<float>(m - 1) : 0.0f;
    ApplyLine(set, channelCount, startFrame, m - 1, e, step);
    // The last ramped frame gets exactly the gain reached, whatever the rounding of the line.
    ApplyConstantGain(set, channelCount, startFrame + m - 1, 1, m >= 2 ? f : e);
  }
  remainingFrames_ -= static_cast<std::int64_t>(m);
  currentGain_ = f;
  if (remainingFrames_ <= 0) {
    currentGain_ = targetGain_;
    ramping_ = false;
    ApplyConstantGain(set, channelCount, startFrame + m, frameCount - m, static_cast<float>(targetGain_));
  }
}

}  // namespace velmor::audio
