#pragma once

#include <string>

#include "velmor/audio/AudioEvents.h"
#include "velmor/audio/ComboFilter.h"
#include "velmor/audio/Node.h"
#include "velmor/audio/Pan.h"
#include "velmor/audio/ProcessWithEvents.h"

namespace velmor::audio {

inline constexpr char PAN_PARAMETER_NAME[] = "Position";
inline constexpr char COMBO_FILTER_PARAMETER_NAME[] = "Value";

// How a processor takes the node's one value: the pan takes it as it is; the combo filter maps
// −1 … 1 onto its positions 0 … 1.
inline void SetProcessorTarget(Pan& pan, double value) { pan.SetTarget(value); }
inline void SetProcessorTarget(ComboFilter& filter, double value) { filter.SetTargetPosition((value + 1.0) * 0.5); }
// Ends a change in progress at its target.
inline void SettleProcessor(Pan& pan) { pan.JumpToTarget(); }
inline void SettleProcessor(ComboFilter& filter) { filter.Reset(); }

// A stereo node around one processor driven by parameter 1 (named ParameterName). An effect-slot reset
// event settles the processor at its target from that frame on.
template <typename Processor, const char* ParameterName>
class SingleParameterNode : public Node {
 public:
  static constexpr std::uint32_t kValue = 1;

  SingleParameterNode(std::int32_t nodeId, std::string name) : Node(nodeId, std::move(name), PortLayout{2, 2, 1, 0}) {
    AddParameter(kValue, ParameterName, 0);
  }

  void Prepare(std::uint64_t framesPerBlock, double sampleRate) override {
    processor_.Prepare(framesPerBlock, sampleRate);
  }
  void Render(ChannelSet& channels, std::span<const Event> events) override {
    RenderInSlices(
        *this, channels, events,
        [this](const Event& event) {
          if (event.GetIf<EffectSlotResetEvent>() != nullptr) SettleProcessor(processor_);
        },
        [this](ChannelSet& slice) {
          processor_.Process(slice);
          return true;
        });
  }
  void SkipRamps() override { processor_.SkipRamps(); }
  void Reset() override { processor_.Reset(); }
  double GetParameter(std::uint32_t id) const override {
    if (id == kValue) return value_;
    LogUnknownParameter(id, 0.0);
    return 0.0;
  }
  void SetParameter(std::uint32_t id, double value) override {
    if (id != kValue) {
      LogUnknownParameter(id, value);
      return;
    }
    value_ = value;
    SetProcessorTarget(processor_, value);
  }
  void SetParameterImmediately(std::uint32_t id, double value) override {
    SetParameter(id, value);
    if (id == kValue) SettleProcessor(processor_);
  }

  const Processor& GetProcessor() const { return processor_; }

 protected:
  Processor& MutableProcessor() { return processor_; }

 private:
  double value_ = 0.0;
  Processor processor_;
};

using PanNode = SingleParameterNode<Pan, PAN_PARAMETER_NAME>;

// The channel strip's one-knob filter, which rings on for 50 ms after its input stops.
class ComboFilterNode : public SingleParameterNode<ComboFilter, COMBO_FILTER_PARAMETER_NAME> {
 public:
  using SingleParameterNode::SingleParameterNode;

  void Prepare(std::uint64_t framesPerBlock, double sampleRate) override;
};

}  // namespace velmor::audio
