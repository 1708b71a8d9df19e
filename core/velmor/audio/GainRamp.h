#pragma once

#include <cstdint>

#include "velmor/audio/ChannelSet.h"

namespace velmor::audio {

// A linear gain ramp for parameter smoothing, connection fades and mutes. Owned by one node,
// job or stream and used by one thread at a time; nothing here allocates or locks. Misuse
// (a non-positive duration or rate, a start while ramping) writes an ERROR line through the
// real-time log and leaves the ramp as it was.
class GainRamp {
 public:
  // Frames per second; set by the owner (its Prepare) before any ramp starts.
  void SetSampleRate(double sampleRate) { sampleRate_ = sampleRate; }

  // Ramps from fromGain to toGain over durationSeconds × the sample rate frames (the count is
  // truncated to 32 bits). Refused while ramping or for a duration that is not positive.
  void Start(double durationSeconds, double fromGain, double toGain);
  // Ramps from fromGain towards toGain by gainPerSecond each second. Equal gains give a ramp
  // that ends on the next Apply. Refused while ramping or for a rate that is not positive.
  void StartWithRate(double gainPerSecond, double fromGain, double toGain);
  // Ends the ramp; the next Apply uses the target gain.
  void Stop() { ramping_ = false; }
  // Ends the ramp and holds the gain from now on: a later ramp starts from it.
  void JumpTo(double gain) {
    ramping_ = false;
    targetGain_ = currentGain_ = gain;
  }

  bool IsRamping() const { return ramping_; }
  double TargetGain() const { return targetGain_; }
  // The gain reached at the end of the last applied block.
  double CurrentGain() const { return currentGain_; }
  double DurationFrames() const { return durationFrames_; }
  std::int64_t RemainingFrames() const { return remainingFrames_; }

  // Multiplies frames [startFrame, startFrame + frameCount) of the first channelCount channels
  // by the ramp and advances it: each block starts at the gain the last one reached and its
  // last ramped frame gets exactly the gain reached after it. Never changes the silent mask.
  void Apply(const ChannelSet& set, std::uint64_t channelCount, std::uint64_t frameCount, std::uint64_t startFrame);

 private:
  bool CanStart(const char* quantity, double value) const;
  void Begin(double fromGain, double toGain, double durationFrames, double increment);

  double sampleRate_ = 0.0;
  bool ramping_ = false;
  double startGain_ = 1.0;
  double targetGain_ = 1.0;
  double currentGain_ = 1.0;
  double durationFrames_ = 0.0;
  double increment_ = 0.0;
  std::int64_t remainingFrames_ = 0;
};

}  // namespace velmor::audio
