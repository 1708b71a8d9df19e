#pragma once

#include <string>

#include "velmor/audio/GainRamp.h"
#include "velmor/audio/Node.h"

namespace velmor::audio {

// A stereo gain (parameter 1 "Gain", a linear factor) that ramps over 3 ms on every change. A
// gain of exactly 0 clears its slices and marks them silent.
class GainNode : public Node {
 public:
  GainNode(std::int32_t nodeId, std::string name);

  // The ramp holds the node's gain, so that the first change after a restart ramps from it.
  void Prepare(std::uint64_t framesPerBlock, double sampleRate) override;
  void Render(ChannelSet& channels, std::span<const Event> events) override;
  void SkipRamps() override { ramp_.Stop(); }
  void Reset() override { ramp_.JumpTo(gain_); }
  double GetParameter(std::uint32_t id) const override;
  void SetParameter(std::uint32_t id, double value) override;
  void SetParameterImmediately(std::uint32_t id, double value) override;

 private:
  bool ProcessSlice(ChannelSet& slice);

  double gain_ = 1.0;
  GainRamp ramp_;
};

}  // namespace velmor::audio
