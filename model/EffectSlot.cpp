#include "model/EffectSlot.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "model/CommandParameters.h"
#include "model/Connections.h"
#include "model/EffectCatalogue.h"
#include "model/MacroNodes.h"
#include "model/MixerNodes.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/data/NodeConnections.h"
#include "velmor/filesystem/Paths.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

constexpr int kStereo = 2;
// The catalogue's last number; selection moves within 0 ("None") to it.
constexpr std::int32_t kHighestEffectIndex = 42;
constexpr const char* kBadIndex = "'index' parameter not supplied or incorrect value";

// Plug-in effects load only once the plug-in store can vouch for them.
bool IsPluginPath(const std::string& path) {
  for (const char* extension : {".so", ".vst", ".dll"}) {
    if (std::filesystem::path(path).extension() == extension) return true;
  }
  return path.starts_with("AudioUnit:");
}

// A preset name is a plain file name: not empty, no folder parts, no control characters.
bool IsPresetName(const std::string& name) {
  return filesystem::IsFileNameComponent(name) &&
         std::none_of(name.begin(), name.end(), [](char c) { return std::iscntrl(static_cast<unsigned char>(c)) != 0; });
}

template <typename T>
void SetNodeValue(data::DataGroup* node, const char* name, T value, const data::CallerID* caller) {
  data::DataValue<T>* target = node == nullptr ? nullptr : data::GetTypedValue<T>(*node, name);
  if (target != nullptr) target->Set(value, caller);
}

// A macro rule that hands the macro's value to the effect's on switch.
std::unique_ptr<audio::model::Rule> MakeEffectOnRule() {
  auto rule = std::make_unique<audio::model::Rule>();
  const data::CallerID caller;
  rule->Inputs().Set({"Value"}, &caller);
  rule->Output().Set("EffectOn", &caller);
  rule->AddChild(std::make_unique<data::DataGroup>("passthrough", "passthrough", data::ALLOW_ANY_CHILDREN));
  return rule;
}

}  // namespace

EffectSlot::EffectSlot()
    : NodeGroup("effectSlot", "Represents a unit slot for fx for the sampler",
                {{"connection", Cardinality::Many},
                 {"effectSwitch", Cardinality::One},
                 {"effect", Cardinality::One},
                 {"booleanMacro", Cardinality::One},
                 {"preEffect", Cardinality::One},
                 {"postEffect", Cardinality::One}}),
      selectedEffectIndex_(DeclareTransientValue(
          *this, "SelectedEffectIndex", std::int32_t{0},
          "The index of the currently selected effect, indexing the leaf nodes of the effects category map.")),
      failedToLoad_(
          DeclareTransientValue(*this, "FailedToLoad", false, "Indicates whether the effect has failed to load")),
      isSelecting_(
          DeclareTransientValue(*this, "IsSelecting", false, "Whether we are currently 'selecting' and effect")),
      effectPath_(DeclareUndoableValue(*this, "EffectPath", std::string(), "The effect path")),
      macroValue_(DeclareUndoableValue(*this, "MacroValue", 0.0, "The value the macro knob is currently set to")),
      setMacroValueOnLoad_(DeclareUndoableValue(*this, "SetMacroValueOnLoad", false,
                                                "Whether the MacroValue should be applied to an effect on load")),
      effectMode_(DeclareUndoableValue(*this, "EffectMode", std::int32_t{0},
                                       "The mode the effect is in in terms of processing (i.e. pre/no/tail process)")) {
  AddCommand("LoadEffect", "Loads the given effect to the slot", "id-command-effect-load",
             &EffectSlot::HandleLoadEffect);
  AddCommand("LoadSelectedEffect", "Load the selected effect to the Effect Slot", "id-command-effect-load-selected",
             &EffectSlot::HandleLoadSelectedEffect);
  AddCommand("UnloadEffect", "Unloads the effect slot", "id-command-effect-unload", &EffectSlot::HandleUnloadEffect);
  AddCommand("SelectNextEffect",
             "Select the next effect in the effects list, the effect will load after a 2 second timeout",
             "id-command-effect-select-next", &EffectSlot::HandleSelectNextEffect);
  AddCommand("SelectPreviousEffect",
             "Select the previous effect in the effects list, the effect will load after a 2 second timeout",
             "id-command-effect-select-previous", &EffectSlot::HandleSelectPreviousEffect);
  AddCommand("SelectEffect", "Select an effect in the effects list, the effect will load after a 2 second timeout",
             "id-command-effect-select", &EffectSlot::HandleSelectEffect);
  AddCommand("SaveEffectPreset", "Save a velmor effect file with the effect currently loaded in this effect slot",
             &EffectSlot::HandleSaveEffectPreset);
}

EffectSlot::~EffectSlot() = default;

std::unique_ptr<EffectSlot> EffectSlot::MakeForChain() {
  auto slot = std::make_unique<EffectSlot>();
  data::DataGroup* post = slot->AddChild(std::make_unique<audio::model::PostEffectNode>());
  data::DataGroup* macro = slot->AddChild(std::make_unique<audio::model::BooleanMacroNode>());
  macro->AddChild(MakeEffectOnRule());
  macro->AddChild(MakeEffectOnRule());
  audio::model::ConnectNodes(*slot, *post, audio::model::ConnectionType::Audio, kStereo, {});
  audio::model::ConnectNodes(*post, *slot, audio::model::ConnectionType::Audio, kStereo, {});
  return slot;
}

void EffectSlot::LoadEffect(const std::string& path, std::int32_t index, const data::CallerID* caller) {
  selectedEffectIndex_->Set(index == -1 ? EffectCatalogueIndexOf(path) : index, caller);
  effectMode_->Set(EffectCatalogueModeOf(path), caller);
  bool wiredByListener = false;
  // A listener may destroy the slot: then nothing of it is touched again.
  if (!LoadEffectCallbacks.Invoke(*this, path, selectedEffectIndex_->Get(), wiredByListener)) return;
  data::DataGroup* pre = EnsurePreEffectNode();
  data::DataGroup* post = GetChild("postEffect", 0);
  SetNodeValue(pre, "EffectMode", effectMode_->Get(), caller);
  SetNodeValue(post, "EffectMode", effectMode_->Get(), caller);
  SetNodeValue(post, "EffectLoaded", !failedToLoad_->Get(), caller);
  data::DataGroup* effect = GetChild("effect", 0);
  if (wiredByListener || effect == nullptr || post == nullptr) return;
  audio::model::ConnectNodes(*pre, *effect, audio::model::ConnectionType::Audio, kStereo, {});
  audio::model::ConnectNodes(*effect, *post, audio::model::ConnectionType::Audio, kStereo, {});
}

data::DataGroup* EffectSlot::EnsurePreEffectNode() {
  if (data::DataGroup* pre = GetChild("preEffect", 0)) return pre;
  data::DataGroup* pre = AddChild(std::make_unique<audio::model::PreEffectNode>());
  data::DataGroup* macro = GetChild("booleanMacro", 0);
  if (macro == nullptr) {
    VELMOR_LOG_ERROR(Model) << "Effect loaded when no boolean macro is available";
  } else {
    audio::model::ConnectNodes(*macro, *pre, audio::model::ConnectionType::Event, 1, {});
  }
  return pre;
}

void EffectSlot::UnloadEffect(const data::CallerID* caller) {
  data::DataGroup* effect = GetChild("effect", 0);
  if (effect == nullptr) return;
  if (data::DataGroup* pre = GetChild("preEffect", 0)) RemoveWithConnections(*pre, caller);
  RemoveWithConnections(*effect, caller);
  effectMode_->Set(0, caller);
  selectedEffectIndex_->Set(0, caller);
  macroValue_->Set(0.0, caller);
  SetNodeValue(GetChild("postEffect", 0), "EffectLoaded", false, caller);
  SetNodeValue(GetChild("booleanMacro", 0), "Value", false, caller);
  failedToLoad_->Set(false, caller);
  setMacroValueOnLoad_->Set(false, caller);
  effectPath_->Set(std::string(), caller);
  UnloadEffectCallbacks.Invoke(caller);
}

void EffectSlot::RemoveWithConnections(data::DataGroup& child, const data::CallerID* caller) {
  // Connections to a node that is gone would dangle in the slot and pile up with each load.
  audio::model::RemoveNodeConnections(*this, child, caller);
  RemoveChild(&child, caller);
}

void EffectSlot::SetSelection(std::int32_t index, const data::CallerID& selector, const data::CallerID* indexCaller) {
  isSelecting_->Set(true, &selector);
  selectedEffectIndex_->Set(index, indexCaller);
}

data::CommandResponse EffectSlot::HandleLoadEffect(const data::DataCommand& command, const data::CallerID& caller) {
  std::string path = TextParameter(command, "effect_path").value_or(std::string());
  const std::int32_t index = IntParameter(command, "effect_index").value_or(-1);
  if (!path.empty() && index != -1 && EffectCatalogueAt(index) != path) {
    return data::CommandResponse::InvalidCommand("Effect path and effect index do not correspond to the same effect.");
  }
  if (path.empty() && index == -1) {
    return data::CommandResponse::InvalidCommand("Neither 'effect_path' nor 'effect_index' parameters supplied");
  }
  if (path.empty()) {
    path = EffectCatalogueAt(index);
    if (path.empty()) return data::CommandResponse::InvalidCommand("Invalid effect index provided.");
  }
  if (IsPluginPath(path)) {
    return data::CommandResponse::InvalidCommand("Plug-in effects cannot be loaded: no scanned plug-in matches '" +
                                                 path + "'");
  }
  LoadEffect(path, index, &caller);
  return data::CommandResponse{};
}

data::CommandResponse EffectSlot::HandleLoadSelectedEffect(const data::DataCommand&, const data::CallerID& caller) {
  const std::int32_t index = selectedEffectIndex_->Get();
  LoadEffect(EffectCatalogueAt(index), index, &caller);
  return data::CommandResponse{};
}

data::CommandResponse EffectSlot::HandleUnloadEffect(const data::DataCommand&, const data::CallerID& caller) {
  UnloadEffect(&caller);
  return data::CommandResponse{};
}

data::CommandResponse EffectSlot::HandleSelectNextEffect(const data::DataCommand& command,
                                                         const data::CallerID& caller) {
  const std::int32_t next = selectedEffectIndex_->Get() + 1;
  const std::int32_t wrapped = FlagParameter(command, "cycle") ? 0 : kHighestEffectIndex;
  // Set without the caller, so the sender learns the new index too.
  SetSelection(next <= kHighestEffectIndex ? next : wrapped, caller, nullptr);
  return data::CommandResponse{};
}

data::CommandResponse EffectSlot::HandleSelectPreviousEffect(const data::DataCommand& command,
                                                             const data::CallerID& caller) {
  const std::int32_t previous = selectedEffectIndex_->Get() - 1;
  const std::int32_t wrapped = FlagParameter(command, "cycle") ? kHighestEffectIndex : 0;
  SetSelection(previous >= 0 ? previous : wrapped, caller, nullptr);
  return data::CommandResponse{};
}

data::CommandResponse EffectSlot::HandleSelectEffect(const data::DataCommand& command, const data::CallerID& caller) {
  const std::int32_t index = IntParameter(command, "index").value_or(-1);
  if (static_cast<std::uint32_t>(index) > static_cast<std::uint32_t>(kHighestEffectIndex)) {
    return data::CommandResponse::InvalidCommand(kBadIndex);
  }
  SetSelection(index, caller, &caller);
  return data::CommandResponse{};
}

data::CommandResponse EffectSlot::HandleSaveEffectPreset(const data::DataCommand& command,
                                                         const data::CallerID& caller) {
  std::string name;
  if (const auto given = TextParameter(command, "name")) {
    name = *given;
  } else {
    const std::int32_t index = selectedEffectIndex_->Get();
    if (index <= 0)
      return data::CommandResponse::InvalidCommand("No 'name' given and no effect selected to name the preset after");
    name = std::filesystem::path(EffectCatalogueAt(index)).stem().string();
  }
  if (!IsPresetName(name)) {
    return data::CommandResponse::InvalidCommand("Invalid preset name '" + name +
                                                 "': it must be a plain file name, without '/' or control characters");
  }
  SaveEffectPresetCallbacks.Invoke(name, &caller);
  return data::CommandResponse{};
}

}  // namespace velmor::tidewheel::model
