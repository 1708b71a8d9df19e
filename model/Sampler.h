#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "model/AudioNode.h"
#include "velmor/data/CallbackHandleList.h"

namespace velmor::audio {

// How a sampler's voices shift pitch and stretch time (numbers of the stored value; the view
// uses the same ones).
enum class PitchShiftingMethod : std::int32_t {
  SIS = 0,
  RESAMPLER = 1,
  RESAMPLER_WITH_KEY_PRECENDENCE = 2,
};

// The state of an engine sampler that its controller hands to the views; the engine defines it.
class SamplerNodeState;

}  // namespace velmor::audio

namespace velmor::audio::model {

// The node that plays samples from notes: one "sampleSlot" child per sample (the slot's index
// is the pad or cue number), its choke groups, macros and the voices that report what plays.
class SamplerNode : public Node {
 public:
  // The glide modes (numbers of "GlideMode").
  enum class GlideMode : std::int32_t { TRIGGER = 0, SUSTAIN = 1 };
  // What FindSampleSlotIndex gives when no slot holds the sample: all bits set.
  static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

  SamplerNode();
  ~SamplerNode() override;

  // The index of the first slot whose sample has that "SampleId", or kNoSlot.
  std::size_t FindSampleSlotIndex(std::int32_t sampleId) const;

  data::DataValue<bool>& Sync() const { return *sync_; }

  // A view that wants the engine sampler's state subscribes to EngineStateCallbacks and then
  // calls EngineStateRequestCallbacks; the sampler's controller answers on the first list.
  // Both lists are destroyed with the node, telling the owners of handles still registered.
  data::CallbackHandleList<> EngineStateRequestCallbacks;
  data::CallbackHandleList<std::shared_ptr<const SamplerNodeState>> EngineStateCallbacks;

 private:
  void AddVoiceValues();
  void AddPlaybackValues();

  data::DataValue<bool>* sync_ = nullptr;
};

// One slot of a sampler, holding at most one "sample".
class SampleSlot : public data::DataGroup {
 public:
  SampleSlot();
  ~SampleSlot() override;
};

// Mirrors one real-time voice of the sampler; the sampler's controller writes its values.
class Voice : public data::DataGroup {
 public:
  Voice();
  ~Voice() override;
};

}  // namespace velmor::audio::model
