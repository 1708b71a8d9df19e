#pragma once

#include <string>

#include "velmor/audio/Node.h"

namespace velmor::audio {

// A stereo junction that leaves audio untouched, where the model needs a node but no
// processing. Every parameter reads 0 and sets are ignored, without a log line.
class PassThroughNode : public Node {
 public:
  PassThroughNode(std::int32_t nodeId, std::string name);

  void Prepare(std::uint64_t, double) override {}
  void Render(ChannelSet&, std::span<const Event>) override {}
  void SkipRamps() override {}
  void Reset() override {}
  double GetParameter(std::uint32_t) const override { return 0.0; }
  void SetParameter(std::uint32_t, double) override {}
  void SetParameterImmediately(std::uint32_t, double) override {}
};

}  // namespace velmor::audio
