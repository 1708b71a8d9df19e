#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/AudioNode.h"
#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/CommandResponse.h"

namespace velmor::data {
class DataCommand;
}

namespace velmor::tidewheel::model {

class EffectSlot;

// A chain of effect slots: its "passThrough" feeds the first slot, each slot the next, and the
// last slot the unit's output, every link a stereo pair of audio connections. Main thread only.
class EffectsUnit : public audio::model::NodeGroup {
 public:
  // The most slots one unit holds.
  static constexpr int kMaxEffectSlots = 16;

  EffectsUnit();
  ~EffectsUnit() override;

  data::DataValue<std::int32_t>& BeatsMultiplier() const { return *beatsMultiplier_; }

  // A new slot, not yet in a unit: its post-effect node wired both ways, so that it passes its
  // input straight through, and a boolean macro whose two rules drive "EffectOn".
  static std::unique_ptr<EffectSlot> CreateEffectSlot();
  // Appends a new slot between the chain's last link and the unit's output; the slot.
  EffectSlot* AppendEffectSlot();
  // Removes the last slot and closes the chain over it; nothing without slots.
  void RemoveLastEffectSlot();
  // Appends or removes slots at the end, one at a time, until the unit holds count.
  void SetEffectSlotCount(unsigned count);

  // Told the effect path when a client asks for the effect in
  // the first free slot; the listener picks the slot and loads it.
  data::CallbackHandleList<std::string> LoadEffectToFirstAvailableSlotCallbacks;

 private:
  // The last slot, or "passThrough" when there is none; null in a unit without either.
  data::DataGroup* ChainTail() const;
  void StepBeatsMultiplier(int step, const data::CallerID& caller);

  data::CommandResponse HandleDecrementBeats(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleIncrementBeats(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleSetNumEffectSlots(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleLoadEffectToFirstAvailableSlot(const data::DataCommand& command,
                                                             const data::CallerID& caller);

  data::DataValue<std::int32_t>* beatsMultiplier_;
};

}  // namespace velmor::tidewheel::model
