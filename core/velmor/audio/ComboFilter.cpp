#include "velmor/audio/ComboFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmor::audio {
namespace {

constexpr std::uint64_t kStates = 4;  // two channels of two cascaded stages

double LogSweep(double from, double to, double amount) {
  return std::pow(10.0, std::log10(from) + (std::log10(to) - std::log10(from)) * amount);
}

double MoveTowards(double value, double target, double step) {
  return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

}  // namespace

ComboFilter::ComboFilter()
    : lowPass_(BiquadFilter::Type::LowPass, kStates), highPass_(BiquadFilter::Type::HighPass, kStates) {
  lowPass_.SetFrequency(20000.0);
  lowPass_.SetQ(resonantQ_);
  highPass_.SetFrequency(20.0);
  highPass_.SetQ(resonantQ_);
  settings_ = ComputeSettings(position_);
  ApplySettings(settings_);
}

ComboFilter::Settings ComboFilter::ComputeSettings(double position) const {
  Settings settings{highPass_.GetQ(),     highPass_.GetFrequency(), highPass_.GetWet(),
                    lowPass_.GetQ(),      lowPass_.GetFrequency(),  lowPass_.GetWet()};
  const double s = 2.0 * position;
  if (s < 1.0) {
    settings.lowPassFrequency = LogSweep(lowPassMinFrequency_, lowPassMaxFrequency_, s);
    settings.highPassFrequency = LogSweep(highPassMinFrequency_, highPassMaxFrequency_, 0.0);
    const double f = settings.lowPassFrequency;
    if (f < 80.0) {
      settings.lowPassQ = flatQ_;
    } else if (f > 80.0 && f < 120.0) {
      settings.lowPassQ = flatQ_ + (resonantQ_ - flatQ_) * (f - 80.0) / 40.0;
    } else {
      settings.lowPassQ = resonantQ_;
    }
    if (s >= static_cast<double>(0.9F)) {
      settings.lowPassWet = 1.0F - (static_cast<float>(s) - 0.9F) / 0.1F;
      settings.highPassWet = 0.0;
    } else {
      settings.lowPassWet = 1.0;
    }
  } else if (s <= 2.0) {
    const double t = s - 1.0;
    settings.highPassFrequency = LogSweep(highPassMinFrequency_, highPassMaxFrequency_, t);
    settings.highPassQ = settings.highPassFrequency > 15000.0 ? flatQ_ : resonantQ_;
    if (t <= static_cast<double>(0.1F)) {
      settings.highPassWet = 1.0F - (0.1F - static_cast<float>(t)) / 0.1F;
      settings.lowPassWet = 0.0;
    } else {
      settings.highPassWet = 1.0;
    }
  }
  return settings;
}

void ComboFilter::ApplySettings(const Settings& settings) {
  const auto apply = [](BiquadFilter& filter, double wet, double q, double frequency) {
    filter.SetWet(wet);
    if (filter.GetQ() != q) filter.SetQ(q);
    if (filter.GetFrequency() != frequency) filter.SetFrequency(frequency);
  };
  apply(lowPass_, settings.lowPassWet, settings.lowPassQ, settings.lowPassFrequency);
  apply(highPass_, settings.highPassWet, settings.highPassQ, settings.highPassFrequency);
}

void ComboFilter::Prepare(std::uint64_t maxFrames, double sampleRate) {
  sampleRate_ = sampleRate;
  lowPass_.Prepare(maxFrames, sampleRate);
  highPass_.Prepare(maxFrames, sampleRate);
  scratch_.Allocate(channelCount_, maxFrames);
  scratchSet_ = scratch_.GetChannelSet();
  const bool crossfading = IsCrossfading();
  crossfadeLength_ = static_cast<std::uint64_t>(static_cast<float>(sampleRate) * 0.005F);
  // A new length must not start a crossfade that was not running.
  if (!crossfading) crossfadePosition_ = std::max(crossfadePosition_, crossfadeLength_);
  position_ = targetPosition_;
  settings_ = ComputeSettings(position_);
  ApplySettings(settings_);
  mixSmoothing_ = true;
  mixFading_ = false;
}

void ComboFilter::Reset() {
  position_ = targetPosition_;
  lowPass_.Reset();
  highPass_.Reset();
  settings_ = ComputeSettings(position_);
  ApplySettings(settings_);
  mixFading_ = false;
}

double ComboFilter::NextPosition(std::uint64_t frames) const {
  const double step = sweepRate_ / sampleRate_ * static_cast<double>(frames);
  return MoveTowards(position_, targetPosition_, step);
}

void ComboFilter::Process(ChannelSet& set) {
  const double next = NextPosition(set.frameCount);
  if (next == position_ && !mixFading_ && !IsCrossfading()) {
    if (std::fabs(position_ - 0.5) < 1e-6) return;
    (position_ < 0.5 ? lowPass_ : highPass_).Process(set);
    return;
  }
  if ((next < 0.5) != (position_ < 0.5)) {
    crossfadeFromLowPass_ = position_ < 0.5;
    crossfadePosition_ = 0;
  }
  const bool moved = next != position_;
  ProcessFrameByFrame(set, next);
  position_ = next;
  // The frames took the settings of positions short of this one: without this, a sweep that
  // arrives would keep those of its last frame for good.
  if (moved) ApplyPositionSettings();
}

void ComboFilter::ApplyPositionSettings() {
  settings_ = ComputeSettings(position_);
  ApplySettings(SmoothedWet(0.0));
}

void ComboFilter::ProcessFrameByFrame(ChannelSet& set, double next) {
  const double rate = sweepRate_ / sampleRate_;
  const bool crossfading = IsCrossfading();
  ChannelSet scratch = ChannelSet::FrameRange(ChannelSet::ChannelRange(scratchSet_, 0, set.channelCount), 0,
                                              set.frameCount);
  if (crossfading) scratch.CopyFrom(set);
  BiquadFilter& leaving = crossfadeFromLowPass_ ? lowPass_ : highPass_;
  BiquadFilter& entering = crossfadeFromLowPass_ ? highPass_ : lowPass_;
  BiquadFilter& steady = position_ < 0.5 ? lowPass_ : highPass_;
  const double direction = next > position_ ? 1.0 : -1.0;
  for (std::uint64_t i = 0; i < set.frameCount; ++i) {
    if (position_ != next) {
      const double moved = position_ + direction * rate * static_cast<double>(i);
      settings_ = ComputeSettings(direction > 0.0 ? std::min(moved, next) : std::max(moved, next));
    }
    ApplySettings(SmoothedWet(rate));
    ChannelSet frame = ChannelSet::FrameRange(set, i, 1);
    if (crossfading) {
      ChannelSet scratchFrame = ChannelSet::FrameRange(scratch, i, 1);
      leaving.Process(scratchFrame);
      entering.Process(frame);
    } else {
      steady.Process(frame);
    }
    set.silentMask &= frame.silentMask;
  }
  if (crossfading) {
    const std::uint64_t start = crossfadePosition_;
    if (crossfadePosition_ <= std::numeric_limits<std::uint64_t>::max() - set.frameCount) {
      crossfadePosition_ += set.frameCount;
    }
    BlendCrossfade(set, scratch, start);
  }
}

// The settings with each wet amount moved towards its target by at most one frame's step.
ComboFilter::Settings ComboFilter::SmoothedWet(double rate) {
  Settings applied = settings_;
  mixFading_ = false;
  if (mixSmoothing_) {
    applied.lowPassWet = MoveTowards(lowPass_.GetWet(), settings_.lowPassWet, rate);
    applied.highPassWet = MoveTowards(highPass_.GetWet(), settings_.highPassWet, rate);
    mixFading_ = applied.lowPassWet != settings_.lowPassWet || applied.highPassWet != settings_.highPassWet;
  }
  return applied;
}

void ComboFilter::BlendCrossfade(ChannelSet& set, const ChannelSet& scratch, std::uint64_t startPosition) {
  const auto length = static_cast<float>(crossfadeLength_);
  const std::uint64_t frames = std::min(set.frameCount, scratch.frameCount);
  for (std::uint64_t c = 0; c < scratch.channelCount; ++c) {
    const float* from = scratch.channels[c];
    float* to = set.channels[c];
    for (std::uint64_t j = 0; j < frames; ++j) {
      const float g = std::clamp(static_cast<float>(startPosition + j) / length, 0.0F, 1.0F);
      to[j] = (1.0F - g) * from[j] + g * to[j];
    }
  }
  set.silentMask = 0;
}

}  // namespace velmor::audio
