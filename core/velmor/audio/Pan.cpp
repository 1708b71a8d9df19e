#include "velmor/audio/Pan.h"

namespace velmor::audio {
namespace {

struct PanGains {
  double leftFromLeft;
  double leftFromRight;
  double rightFromLeft;
  double rightFromRight;
};

PanGains GainsFor(double pan) {
  if (pan < 0.0) return {1.0, -pan, 0.0, 1.0 + pan};
  return {1.0 - pan, 0.0, pan, 1.0};
}

}  // namespace

void Pan::Prepare(std::uint64_t, double sampleRate) {
  rampLength_ = static_cast<std::uint64_t>(sampleRate * 0.02);
  JumpToTarget();
}

void Pan::SetTarget(double pan) {
  targetPan_ = pan;
  if (rampLength_ != 0 && pan != currentPan_) {
    rampPosition_ = 0;
    increment_ = (pan - currentPan_) / static_cast<double>(rampLength_);
  } else {
    currentPan_ = pan;
    rampPosition_ = rampLength_;
    increment_ = 0.0;
  }
}

void Pan::JumpToTarget() {
  currentPan_ = targetPan_;
  rampPosition_ = rampLength_;
  increment_ = 0.0;
}

void Pan::Process(ChannelSet& set) {
  if (set.channelCount < 2) return;
  if (rampPosition_ == rampLength_ && targetPan_ == 0.0) return;
  float* left = set.channels[0];
  float* right = set.channels[1];
  PanGains gains = GainsFor(targetPan_);
  for (std::uint64_t i = 0; i < set.frameCount; ++i) {
    if (rampPosition_ != rampLength_) {
      ++rampPosition_;
      currentPan_ = rampPosition_ == rampLength_ ? targetPan_ : currentPan_ + increment_;
      gains = GainsFor(currentPan_);
    }
    const double l = left[i];
    const double r = right[i];
    left[i] = static_cast<float>(l * gains.leftFromLeft + r * gains.leftFromRight);
    right[i] = static_cast<float>(l * gains.rightFromLeft + r * gains.rightFromRight);
  }
  // Each side may now carry the other's signal.
  constexpr std::uint64_t kStereo = 3;
  if ((set.silentMask & kStereo) != kStereo) set.silentMask &= ~kStereo;
}

}  // namespace velmor::audio
