#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "velmor/audio/Node.h"

// Small nodes of velmor-render (and of the renderer's tests), until the engine's own node kinds
// are registered: each processes its channels in place, sample-exact, without smoothing.

namespace velmor::render {

// Shared by the kinds below: parameters take effect at once (at their events' frames), and the
// processing runs through the bypass rules.
class SimpleNode : public audio::Node {
 public:
  using audio::Node::Node;
  void Prepare(std::uint64_t, double) override {}
  void Render(audio::ChannelSet& channels, std::span<const audio::Event> events) override;
  void SkipRamps() override {}
  void Reset() override {}
  double GetParameter(std::uint32_t id) const override;
  void SetParameter(std::uint32_t id, double value) override;

 protected:
  // Adds parameter id (from 1) with its initial value.
  void AddValue(std::uint32_t id, std::string name, double initial);
  double Value(std::uint32_t id) const { return values_[id - 1]; }
  // One slice in place; true when it wrote sound.
  virtual bool Process(audio::ChannelSet& slice) = 0;

 private:
  std::vector<double> values_;
};

// "render.gain": every channel times parameter 1 "Gain" (default 1). One event input.
class GainNode : public SimpleNode {
 public:
  GainNode(std::int32_t nodeId, std::uint32_t channels);

 private:
  bool Process(audio::ChannelSet& slice) override;
};

// "render.mixer": 2 × channels inputs into channels outputs, output k = input k + input k + channels.
class MixerNode : public SimpleNode {
 public:
  MixerNode(std::int32_t nodeId, std::uint32_t channels);

 private:
  bool Process(audio::ChannelSet& slice) override;
};

// "render.latency": delays every channel by parameter 1 "Latency" frames (read when prepared) and
// reports that latency.
class LatencyNode : public SimpleNode {
 public:
  LatencyNode(std::int32_t nodeId, std::uint32_t channels);
  void Prepare(std::uint64_t framesPerBlock, double sampleRate) override;
  void Reset() override;
  std::uint64_t GetLatency() const override { return latency_; }

 private:
  bool Process(audio::ChannelSet& slice) override;

  std::uint64_t latency_ = 0;
  std::uint64_t position_ = 0;
  std::vector<std::vector<float>> rings_;
};

// The node of a key ("render.gain", "render.mixer", "render.latency") with that many channels
// (stereo when 0), or null for an unknown key.
std::shared_ptr<audio::Node> CreateNode(const std::string& key, std::int32_t nodeId, std::uint32_t channels);

}  // namespace velmor::render
