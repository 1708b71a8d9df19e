#include "render/RenderNodes.h"

#include <algorithm>
#include <cmath>

#include "velmor/audio/GainNode.h"
#include "velmor/audio/IsolatorEQNode.h"
#include "velmor/audio/PassThroughNode.h"
#include "velmor/audio/ProcessWithEvents.h"
#include "velmor/audio/SingleParameterNode.h"

namespace velmor::render {

using audio::ChannelSet;

void SimpleNode::Render(ChannelSet& channels, std::span<const audio::Event> events) {
  audio::ProcessWithEvents(channels, events, *this, [](const audio::Event&) {},
                           [this](ChannelSet& slice) {
                             ProcessWithBypass(slice, [this, &slice](std::uint64_t) { return Process(slice); });
                           });
}

double SimpleNode::GetParameter(std::uint32_t id) const {
  if (id >= 1 && id <= values_.size()) return values_[id - 1];
  LogUnknownParameter(id, 0.0);
  return 0.0;
}

void SimpleNode::SetParameter(std::uint32_t id, double value) {
  if (id >= 1 && id <= values_.size()) values_[id - 1] = value;
  else LogUnknownParameter(id, value);
}

void SimpleNode::AddValue(std::uint32_t id, std::string name, double initial) {
  AddParameter(id, std::move(name), 0);
  values_.push_back(initial);
}

GainNode::GainNode(std::int32_t nodeId, std::uint32_t channels)
    : SimpleNode(nodeId, "Gain", {channels, channels, 1, 0}) {
  AddValue(1, "Gain", 1.0);
}

bool GainNode::Process(ChannelSet& slice) {
  const auto gain = static_cast<float>(Value(1));
  for (std::uint64_t c = 0; c < slice.channelCount; ++c) {
    std::for_each(slice.channels[c], slice.channels[c] + slice.frameCount, [gain](float& s) { s *= gain; });
  }
  return true;
}

MixerNode::MixerNode(std::int32_t nodeId, std::uint32_t channels)
    : SimpleNode(nodeId, "Mixer", {2 * channels, channels, 0, 0}) {}

bool MixerNode::Process(ChannelSet& slice) {
  const std::uint64_t outputs = Ports().audioOutputs;
  for (std::uint64_t c = 0; c < outputs && c + outputs < slice.channelCount; ++c) {
    const float* other = slice.channels[c + outputs];
    for (std::uint64_t i = 0; i < slice.frameCount; ++i) slice.channels[c][i] += other[i];
  }
  return true;
}

LatencyNode::LatencyNode(std::int32_t nodeId, std::uint32_t channels)
    : SimpleNode(nodeId, "Latency", {channels, channels, 0, 0}) {
  AddValue(1, "Latency", 0.0);
}

void LatencyNode::Prepare(std::uint64_t, double) {
  latency_ = static_cast<std::uint64_t>(std::max(0.0, std::round(Value(1))));
  rings_.assign(Ports().audioOutputs, std::vector<float>(latency_, 0.0F));
  position_ = 0;
}

void LatencyNode::Reset() {
  for (auto& ring : rings_) std::fill(ring.begin(), ring.end(), 0.0F);
}

bool LatencyNode::Process(ChannelSet& slice) {
  if (latency_ == 0) return true;
  for (std::uint64_t c = 0; c < slice.channelCount && c < rings_.size(); ++c) {
    auto& ring = rings_[c];
    std::uint64_t position = position_;
    for (std::uint64_t i = 0; i < slice.frameCount; ++i) {
      std::swap(slice.channels[c][i], ring[position]);
      position = (position + 1) % latency_;
    }
  }
  position_ = (position_ + slice.frameCount) % latency_;
  return true;
}

namespace {

// The engine's own stereo node kinds, under the keys their controllers use.
std::shared_ptr<audio::Node> CreateStereoNode(const std::string& key, std::int32_t nodeId) {
  if (key == "passThrough") return std::make_shared<audio::PassThroughNode>(nodeId, key);
  if (key == "gain") return std::make_shared<audio::GainNode>(nodeId, key);
  if (key == "pan") return std::make_shared<audio::PanNode>(nodeId, key);
  if (key == "comboFilter") return std::make_shared<audio::ComboFilterNode>(nodeId, key);
  if (key == "isolatorEQ") return std::make_shared<audio::IsolatorEQNode>(nodeId, key);
  return nullptr;
}

}  // namespace

std::shared_ptr<audio::Node> CreateNode(const std::string& key, std::int32_t nodeId, std::uint32_t channels) {
  if (channels == 0) channels = 2;
  if (key == "render.gain") return std::make_shared<GainNode>(nodeId, channels);
  if (key == "render.mixer") return std::make_shared<MixerNode>(nodeId, channels);
  if (key == "render.latency") return std::make_shared<LatencyNode>(nodeId, channels);
  return channels == 2 ? CreateStereoNode(key, nodeId) : nullptr;
}

}  // namespace velmor::render
