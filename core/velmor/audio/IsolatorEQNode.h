#pragma once

#include <string>

#include "velmor/audio/IsolatorEQ.h"
#include "velmor/audio/Node.h"

namespace velmor::audio {

// The master channel's isolator: parameters 1 to 3 "LowGain", "MidGain", "HighGain" (linear
// band gains) and 4 to 6 "LowKill", "MidKill", "HighKill" (any value but 0 kills, not-a-number
// too). Rings on for 50 ms after its input stops.
class IsolatorEQNode : public Node {
 public:
  IsolatorEQNode(std::int32_t nodeId, std::string name);

  void Prepare(std::uint64_t framesPerBlock, double sampleRate) override;
  void Render(ChannelSet& channels, std::span<const Event> events) override;
  void SkipRamps() override { isolator_.SkipRamps(); }
  void Reset() override { isolator_.Reset(); }
  double GetParameter(std::uint32_t id) const override;
  void SetParameter(std::uint32_t id, double value) override;
  void SetParameterImmediately(std::uint32_t id, double value) override;

  const IsolatorEQ& GetIsolator() const { return isolator_; }

 private:
  // Applies a change of a known parameter; any other id is logged.
  void Apply(std::uint32_t id, double value, bool immediately);

  IsolatorEQ isolator_;
};

}  // namespace velmor::audio
