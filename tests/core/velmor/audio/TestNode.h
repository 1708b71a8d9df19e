#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "velmor/audio/Node.h"
#include "velmor/audio/ProcessWithEvents.h"

namespace velmor::audio::testing {

// A node kind for tests: parameter 1 "Gain" takes effect at once (no smoothing), its processing
// multiplies every channel by the gain, and it counts how it was called. Render cuts the block at
// the events and processes each slice through the bypass rules.
class GainTestNode : public Node {
 public:
  explicit GainTestNode(std::int32_t nodeId = 7, std::string name = "Gain test", PortLayout ports = {2, 2, 1, 1})
      : Node(nodeId, std::move(name), ports) {
    AddParameter(1, "Gain", 0);
  }

  void Prepare(std::uint64_t, double) override {}
  void Render(ChannelSet& channels, std::span<const Event> events) override {
    ProcessWithEvents(
        channels, events, *this, [this](const Event&) { ++otherEvents; },
        [this](ChannelSet& slice) {
          ProcessWithBypass(slice, [this, &slice](std::uint64_t skipped) { return Process(slice, skipped); });
        });
  }
  void SkipRamps() override {}
  void Reset() override { ++resets; }
  double GetParameter(std::uint32_t id) const override {
    if (id == 1) return gain;
    LogUnknownParameter(id, 0.0);
    return 0.0;
  }
  void SetParameter(std::uint32_t id, double value) override {
    if (Known(id, value)) {
      gain = value;
      ++smoothedSets;
    }
  }
  void SetParameterImmediately(std::uint32_t id, double value) override {
    if (Known(id, value)) {
      gain = value;
      ++immediateSets;
    }
  }

  using Node::SetTailFrames;

  double gain = 1.0;
  bool writesAudio = true;
  int resets = 0;
  int smoothedSets = 0;
  int immediateSets = 0;
  int otherEvents = 0;
  int runs = 0;
  std::uint64_t lastSkipped = 0;

 private:
  bool Known(std::uint32_t id, double value) const {
    if (id == 1) return true;
    LogUnknownParameter(id, value);
    return false;
  }
  bool Process(ChannelSet& slice, std::uint64_t skipped) {
    ++runs;
    lastSkipped = skipped;
    for (std::uint64_t c = 0; c < slice.channelCount; ++c) {
      for (std::uint64_t i = 0; i < slice.frameCount; ++i) slice.channels[c][i] *= static_cast<float>(gain);
    }
    return writesAudio;
  }
};

// Records the listener calls; reserve before rendering so that recording allocates nothing.
class RecordingListener : public Node::Listener {
 public:
  struct Change {
    std::int32_t nodeId;
    std::uint32_t parameterId;
    double value;
    bool operator==(const Change&) const = default;
  };

  RecordingListener() { changes.reserve(1024); }
  void OnParameterChanged(std::int32_t nodeId, std::uint32_t parameterId, double value) override {
    changes.push_back({nodeId, parameterId, value});
  }

  std::vector<Change> changes;
};

}  // namespace velmor::audio::testing
