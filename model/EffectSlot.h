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

// One place in an effects unit's chain: a loaded effect framed by a pre-effect and a
// post-effect node, switched on and off by a boolean macro. Main thread only.
class EffectSlot : public audio::model::NodeGroup {
 public:
  EffectSlot();
  ~EffectSlot() override;

  // A slot as a chain grows: its post-effect node wired both ways, and a boolean macro whose
  // two rules drive "EffectOn". The caller inserts it into the unit.
  static std::unique_ptr<EffectSlot> MakeForChain();

  data::DataValue<std::int32_t>& SelectedEffectIndex() const { return *selectedEffectIndex_; }
  data::DataValue<bool>& FailedToLoad() const { return *failedToLoad_; }
  data::DataValue<bool>& IsSelecting() const { return *isSelecting_; }
  data::DataValue<std::string>& EffectPath() const { return *effectPath_; }
  data::DataValue<double>& MacroValue() const { return *macroValue_; }
  data::DataValue<bool>& SetMacroValueOnLoad() const { return *setMacroValueOnLoad_; }
  data::DataValue<std::int32_t>& EffectMode() const { return *effectMode_; }

  // Loads the effect file at path: sets "SelectedEffectIndex" to index (looked up when -1) and
  // "EffectMode" from the catalogue, asks the load listeners to build the "effect" child, makes
  // sure a pre-effect node driven by the boolean macro exists, hands "EffectMode" to the pre-
  // and post-effect nodes and wires pre-effect node, effect and post-effect node unless a
  // listener raised its flag. Stops when a listener destroyed the slot.
  void LoadEffect(const std::string& path, std::int32_t index, const data::CallerID* caller);
  // Removes the pre-effect node and the effect and returns the slot's values to an empty
  // slot's, then tells the unload listeners; nothing without an effect. The listeners may
  // destroy the slot.
  void UnloadEffect(const data::CallerID* caller);

  // Told the slot, the effect path, its catalogue index and a flag to raise when the
  // listener wires the effect itself; the listener builds the "effect" child.
  data::CallbackHandleList<EffectSlot&, const std::string&, std::int32_t, bool&> LoadEffectCallbacks;
  // Told the caller of the unload, after the effect has gone.
  data::CallbackHandleList<const data::CallerID*> UnloadEffectCallbacks;
  // Told the preset name and the caller; the listener writes the effect file.
  data::CallbackHandleList<const std::string&, const data::CallerID*> SaveEffectPresetCallbacks;

 private:
  data::DataGroup* EnsurePreEffectNode();
  void RemoveWithConnections(data::DataGroup& child, const data::CallerID* caller);
  void SetSelection(std::int32_t index, const data::CallerID& selector, const data::CallerID* indexCaller);

  data::CommandResponse HandleLoadEffect(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleLoadSelectedEffect(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleUnloadEffect(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleSelectNextEffect(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleSelectPreviousEffect(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleSelectEffect(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleSaveEffectPreset(const data::DataCommand& command, const data::CallerID& caller);

  data::DataValue<std::int32_t>* selectedEffectIndex_;
  data::DataValue<bool>* failedToLoad_;
  data::DataValue<bool>* isSelecting_;
  data::DataValue<std::string>* effectPath_;
  data::DataValue<double>* macroValue_;
  data::DataValue<bool>* setMacroValueOnLoad_;
  data::DataValue<std::int32_t>* effectMode_;
};

}  // namespace velmor::tidewheel::model
