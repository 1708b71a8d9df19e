#pragma once

#include <cstdint>
#include <string>

#include "model/AudioNode.h"
#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/CommandResponse.h"
#include "velmor/data/Id.h"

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

  data::DataValue<std::int32_t>& SelectedEffectIndex() const { return *selectedEffectIndex_; }
  data::DataValue<bool>& FailedToLoad() const { return *failedToLoad_; }
  data::DataValue<bool>& IsSelecting() const { return *isSelecting_; }
  data::DataValue<std::string>& EffectPath() const { return *effectPath_; }
  data::DataValue<double>& MacroValue() const { return *macroValue_; }
  data::DataValue<bool>& SetMacroValueOnLoad() const { return *setMacroValueOnLoad_; }
  data::DataValue<std::int32_t>& EffectMode() const { return *effectMode_; }

  // Loads the effect at path. A plug-in (".vst", ".dll", ".so", or "AudioUnit:...") becomes an
  // effect of a plug-in node here; a preset (catalogue entry, user file or "None") is asked of
  // the load listeners, which build the "effect" child. Then the slot is wired: pre-effect node
  // driven by the macro, effect, post-effect node, and a side-chain effect's default source. The
  // changes join an open undo action that takes the slot's. Stops when a listener destroyed the
  // slot.
  void Load(const std::string& path, std::int32_t effectIndex, const data::CallerID* caller, bool showPluginWindow);
  // Removes the pre-effect node and the effect, returns the values to an empty slot's and tells
  // the unload listeners; nothing without an effect. The listeners may destroy the slot.
  void Unload();
  // The node a freshly loaded side-chain effect listens to: the first pad's trim of the other
  // drums deck that shows first and has a first pad, else the strip trim of the other non-drums
  // deck channel that shows first (the later channel on a tie); invalid without one.
  data::Id FindDefaultSidechainSource() const;

  // Told the slot, the effect path, its catalogue index and a flag to raise when the listener
  // merged the effect into the slot's failed one (then the slot keeps its wiring); the listener
  // builds the "effect" child.
  data::CallbackHandleList<EffectSlot&, const std::string&, std::int32_t, bool&> EffectLoadCallbacks;
  // Told after the effect has gone.
  data::CallbackHandleList<> EffectUnloadCallbacks;
  // Told the preset's file name (one plain component) and the caller; the listener writes the
  // effect file.
  data::CallbackHandleList<const std::string&, const data::CallerID*> SaveEffectPresetCallbacks;

 private:
  // Lets an open undo action that takes the slot's changes take everything a load makes.
  void WidenOpenAction() const;
  void LoadPluginEffect(const std::string& path, const data::CallerID* caller, bool showPluginWindow);
  data::DataGroup* EnsurePreEffectNode();
  void WireEffect(bool replacedInPlace, const data::CallerID* caller);
  void ConnectDefaultSidechain(const data::CallerID* caller);
  void RemoveWithConnections(data::DataGroup& child);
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
