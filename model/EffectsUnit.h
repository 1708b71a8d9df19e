#pragma once

#include <cstdint>
#include <string>

#include "model/AudioNode.h"
#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/CommandResponse.h"

namespace velmor::data {
class DataCommand;
}

namespace velmor::tidewheel::model {

// A chain of effect slots: its "passThrough" feeds the first slot, each slot the next, and the
// last slot the unit's output, every link a stereo pair of audio connections. Main thread only.
class EffectsUnit : public audio::model::NodeGroup {
 public:
  // The most slots one unit holds.
  static constexpr int kMaxEffectSlots = 16;

  EffectsUnit();
  ~EffectsUnit() override;

  data::DataValue<std::int32_t>& BeatsMultiplier() const { return *beatsMultiplier_; }

  // Adds slots at the end, or removes the last ones, one at a time until the unit holds
  // count, rewiring the chain at each step. The caller keeps count within 0 to
  // kMaxEffectSlots.
  void SetNumEffectSlots(int count);

  // Told the effect path (and the command's caller, none) when a client asks for the effect in
  // the first free slot; the listener picks the slot and loads it.
  data::CallbackHandleList<std::string> LoadEffectToFirstAvailableSlotCallbacks;

 private:
  // The last slot, or "passThrough" when there is none; null in a unit without either.
  data::DataGroup* ChainTail() const;
  void AddSlot();
  void RemoveLastSlot();
  void StepBeatsMultiplier(int step, const data::CallerID& caller);

  data::CommandResponse HandleDecrementBeats(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleIncrementBeats(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleSetNumEffectSlots(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleLoadEffectToFirstAvailableSlot(const data::DataCommand& command,
                                                             const data::CallerID& caller);

  data::DataValue<std::int32_t>* beatsMultiplier_;
};

}  // namespace velmor::tidewheel::model
