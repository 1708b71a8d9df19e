#pragma once

#include <cstdint>

#include "velmor/audio/SignalProcessor.h"

namespace velmor::audio {

// Stereo balance that folds the far channel into the near one instead of dropping it, with a
// 20 ms linear ramp between pan values. Takes sets of exactly two channels.
class Pan : public SignalProcessor {
 public:
  void Prepare(std::uint64_t maxFrames, double sampleRate) override;
  void Process(ChannelSet& set) override;
  void Reset() override { JumpToTarget(); }
  // A running ramp goes on.
  void SkipRamps() override {}

  // −1 (left) to +1 (right): ramps there from the pan reached.
  void SetTarget(double pan);
  void JumpToTarget();

  double GetCurrentPan() const { return currentPan_; }

 private:
  std::uint64_t rampLength_ = 0;
  std::uint64_t rampPosition_ = 0;
  double currentPan_ = 0.0;
  double targetPan_ = 0.0;
  double increment_ = 0.0;
};

}  // namespace velmor::audio
