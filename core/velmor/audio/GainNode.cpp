#include "velmor/audio/GainNode.h"

#include "velmor/audio/ProcessWithEvents.h"

namespace velmor::audio {
namespace {

constexpr std::uint32_t kGain = 1;
constexpr double kRampSeconds = 0.003;

}  // namespace

GainNode::GainNode(std::int32_t nodeId, std::string name) : Node(nodeId, std::move(name), PortLayout{2, 2, 1, 0}) {
  AddParameter(kGain, "Gain", 0);
}

void GainNode::Prepare(std::uint64_t, double sampleRate) {
  ramp_.SetSampleRate(sampleRate);
  ramp_.JumpTo(gain_);
}

void GainNode::Render(ChannelSet& channels, std::span<const Event> events) {
  RenderInSlices(*this, channels, events, [](const Event&) {}, [this](ChannelSet& slice) { return ProcessSlice(slice); });
}

bool GainNode::ProcessSlice(ChannelSet& slice) {
  if (gain_ == 0.0 && !ramp_.IsRamping()) {
    slice.ClearFrames(0, slice.frameCount);
    return false;
  }
  ramp_.Apply(slice, slice.channelCount, slice.frameCount, 0);
  return true;
}

double GainNode::GetParameter(std::uint32_t id) const {
  if (id == kGain) return gain_;
  LogUnknownParameter(id, 0.0);
  return 0.0;
}

void GainNode::SetParameter(std::uint32_t id, double value) {
  if (id != kGain) {
    LogUnknownParameter(id, value);
    return;
  }
  ramp_.Stop();
  ramp_.Start(kRampSeconds, ramp_.CurrentGain(), value);
  gain_ = value;
}

void GainNode::SetParameterImmediately(std::uint32_t id, double value) {
  if (id != kGain) {
    LogUnknownParameter(id, value);
    return;
  }
  gain_ = value;
  ramp_.JumpTo(value);
}

}  // namespace velmor::audio
