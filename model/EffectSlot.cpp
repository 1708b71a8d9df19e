#include "model/EffectSlot.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <vector>

#include "model/AudioGraph.h"
#include "model/ChannelStrip.h"
#include "model/CommandParameters.h"
#include "model/Connections.h"
#include "model/CompressorNode.h"
#include "model/Decks.h"
#include "model/Effect.h"
#include "model/EffectCatalogue.h"
#include "model/MacroNodes.h"
#include "model/MixerNodes.h"
#include "model/Navigation.h"
#include "model/PluginNode.h"
#include "model/Sampler.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/data/NodeConnections.h"
#include "velmor/filesystem/FileNames.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

using audio::model::ConnectionType;

constexpr int kStereo = 2;
// The catalogue's last number; selection moves within 0 ("None") to it.
constexpr std::int32_t kHighestEffectIndex = 42;
constexpr const char* kBadIndex = "'index' parameter not supplied or incorrect value";

// Whether the path names a hosted plug-in rather than an effect preset. Whether the plug-in
// may load is the plug-in node controller's check against the scanned plug-ins.
bool IsPluginPath(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".vst" || extension == ".dll" || extension == ".so" || path.starts_with("AudioUnit:");
}

template <typename T>
void SetNodeValue(data::DataGroup* node, const char* name, T value, const data::CallerID* caller) {
  data::DataValue<T>* target = node == nullptr ? nullptr : data::GetTypedValue<T>(*node, name);
  if (target != nullptr) target->Set(value, caller);
}

bool HasConnection(const data::DataGroup& container, const data::DataGroup& from, const data::DataGroup& to,
                   int fromPort, int toPort, ConnectionType type) {
  for (data::DataGroup* child : container.GetChildren("connection")) {
    auto* connection = dynamic_cast<audio::model::Connection*>(child);
    if (connection != nullptr && connection->From().Get() == data::Id(from.GetId()) && connection->To().Get() == data::Id(to.GetId()) &&
        connection->FromPort().Get() == fromPort && connection->ToPort().Get() == toPort &&
        connection->Type().Get() == type) {
      return true;
    }
  }
  return false;
}

std::int32_t ViewOrder(const DeckChannel& channel) {
  return data::GetTypedValue<std::int32_t>(channel, "ViewOrder")->Get();
}

// The channel of the smallest "ViewOrder" among those the test accepts, the later one on a tie.
const DeckChannel* FirstShown(const std::vector<const DeckChannel*>& channels, bool (*accepts)(const DeckChannel&)) {
  const DeckChannel* first = nullptr;
  for (const DeckChannel* channel : channels) {
    if (accepts(*channel) && (first == nullptr || ViewOrder(*channel) <= ViewOrder(*first))) first = channel;
  }
  return first;
}

bool HasFirstDrumPad(const DeckChannel& channel) {
  const data::DataGroup* drums = channel.GetChild("drumsDeck", 0);
  const data::DataGroup* sampler = drums != nullptr ? GetSampler(*drums) : nullptr;
  const data::DataGroup* slot = sampler != nullptr ? GetSampleSlot(*sampler, 0) : nullptr;
  return slot != nullptr && GetSample(*slot) != nullptr;
}

bool HasNoDrums(const DeckChannel& channel) { return channel.GetChild("drumsDeck", 0) == nullptr; }

data::Id TrimOf(const data::DataGroup* strip) {
  const data::DataGroup* trim = strip != nullptr ? GetTrim(*strip) : nullptr;
  return trim != nullptr ? data::Id(trim->GetId()) : data::Id();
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

void EffectSlot::WidenOpenAction() const {
  data::ActionList* undo = GetRegistry() != nullptr ? GetRegistry()->GetActionList() : nullptr;
  const int action = undo != nullptr ? undo->FindActionAllowingData(GetId()) : -1;
  if (action != -1) undo->AllowAllChanges(action);
}

void EffectSlot::Load(const std::string& path, std::int32_t effectIndex, const data::CallerID* caller,
                      bool showPluginWindow) {
  WidenOpenAction();
  bool replacedInPlace = false;
  if (IsPluginPath(path)) {
    LoadPluginEffect(path, caller, showPluginWindow);
  } else {
    // The selection falls back to what is loaded until the listener has loaded the new effect.
    selectedEffectIndex_->Set(EffectCatalogueIndexOf(effectPath_->Get()), caller);
    if (effectIndex == -1) effectIndex = EffectCatalogueIndexOf(path);
    effectMode_->Set(EffectCatalogueModeOf(EffectCatalogueAt(effectIndex)), caller);
    // A listener may destroy the slot: then nothing of it is touched again.
    if (!EffectLoadCallbacks.Invoke(*this, path, effectIndex, replacedInPlace, caller)) return;
  }
  WireEffect(replacedInPlace, caller);
}

void EffectSlot::LoadPluginEffect(const std::string& path, const data::CallerID* caller, bool showPluginWindow) {
  effectPath_->Set(path, caller);
  selectedEffectIndex_->Set(-1, caller, true);
  if (data::DataGroup* old = GetChild("effect", 0)) RemoveWithConnections(*old);
  auto effect = std::make_unique<Effect>();
  effect->Type().Set("plugin", caller);
  auto* inserted = static_cast<Effect*>(AddChildFromCaller(std::move(effect), caller));
  if (data::DataGroup* pre = GetChild("preEffect", 0)) RemoveWithConnections(*pre);
  if (inserted != nullptr) {
    auto node = std::make_unique<PluginNode>();
    node->AddChild(std::make_unique<PluginInstance>());
    auto* plugin = static_cast<PluginNode*>(inserted->AddChildFromCaller(std::move(node), caller));
    if (plugin != nullptr) {
      plugin->LoadPlugin(path, showPluginWindow, std::string());
      audio::model::ConnectNodes(*inserted, *plugin, ConnectionType::Audio, kStereo, {});
      audio::model::ConnectNodes(*plugin, *inserted, ConnectionType::Audio, kStereo, {});
    }
  }
  failedToLoad_->Set(false, caller);
  effectMode_->Set(0, caller);
}

data::DataGroup* EffectSlot::EnsurePreEffectNode() {
  if (data::DataGroup* pre = GetChild("preEffect", 0)) return pre;
  data::DataGroup* pre = AddChild(std::make_unique<audio::model::PreEffectNode>());
  if (pre == nullptr) return nullptr;
  if (data::DataGroup* macro = GetChild("booleanMacro", 0)) {
    audio::model::ConnectNodes(*macro, *pre, ConnectionType::Event, 1, {{0, 0}});
  } else {
    VELMOR_LOG_ERROR(Model) << "Effect loaded when no boolean macro is available";
  }
  audio::model::ConnectNodes(*this, *pre, ConnectionType::Audio, kStereo, {});
  return pre;
}

void EffectSlot::WireEffect(bool replacedInPlace, const data::CallerID* caller) {
  data::DataGroup* pre = EnsurePreEffectNode();
  data::DataGroup* post = GetChild("postEffect", 0);
  data::DataGroup* macro = GetChild("booleanMacro", 0);
  data::DataGroup* effect = GetChild("effect", 0);
  SetNodeValue(post, "EffectMode", effectMode_->Get(), caller);
  SetNodeValue(pre, "EffectMode", effectMode_->Get(), caller);
  if (!replacedInPlace && pre != nullptr && effect != nullptr) {
    audio::model::ConnectNodes(*pre, *effect, ConnectionType::Audio, kStereo, {});
    audio::model::ConnectNodes(*pre, *effect, ConnectionType::Event, 1, {{0, 0}});
    // The effect feeds the post-effect node's inputs 2 and 3, beside the dry signal on 0 and 1.
    if (post != nullptr) audio::model::ConnectNodes(*effect, *post, ConnectionType::Audio, kStereo, {{0, 2}, {1, 3}});
  }
  if (macro != nullptr && post != nullptr && !HasConnection(*this, *macro, *post, 1, 0, ConnectionType::Event)) {
    audio::model::ConnectNodes(*macro, *post, ConnectionType::Event, 1, {{1, 0}});
  }
  if (!failedToLoad_->Get()) ConnectDefaultSidechain(caller);
  SetNodeValue(post, "EffectLoaded", !failedToLoad_->Get(), caller);
}

void EffectSlot::ConnectDefaultSidechain(const data::CallerID* caller) {
  const Effect* effect = GetEffect(*this);
  auto* macro = GetTypedChild<audio::model::BooleanMacroNode>("booleanMacro", 0);
  if (effect == nullptr || macro == nullptr) return;
  if (!effect->HasSidechain().Get()) {
    macro->Value().Set(true, caller);
    return;
  }
  CompressorNode* compressor = GetCompressor(*effect);
  if (compressor == nullptr) return;
  compressor->ConnectSidechain(FindDefaultSidechainSource(), caller);
  macro->Value().Set(compressor->SidechainEndpoint().Get() != data::Id(), caller);
}

data::Id EffectSlot::FindDefaultSidechainSource() const {
  const AudioGraph* graph = FindAudioGraphAncestor(*this);
  if (graph == nullptr) return data::Id();
  const DeckChannel* own = FindDeckChannelAncestor(*this);
  std::vector<const DeckChannel*> others;
  for (const DeckChannel* channel : graph->GetDeckChannels()) {
    if (channel != own) others.push_back(channel);
  }
  if (const DeckChannel* drums = FirstShown(others, HasFirstDrumPad)) {
    return TrimOf(GetChannelStrip(*drums->GetChild("drumsDeck", 0), 0));
  }
  if (const DeckChannel* channel = FirstShown(others, HasNoDrums)) return TrimOf(GetChannelStrip(*channel, 0));
  return data::Id();
}

void EffectSlot::Unload() {
  data::DataGroup* effect = GetChild("effect", 0);
  if (effect == nullptr) return;
  WidenOpenAction();
  if (data::DataGroup* pre = GetChild("preEffect", 0)) RemoveWithConnections(*pre);
  if (data::DataGroup* loaded = GetChild("effect", 0)) RemoveWithConnections(*loaded);
  effectMode_->Set(0, nullptr);
  SetNodeValue(GetChild("postEffect", 0), "EffectLoaded", false, nullptr);
  SetNodeValue(GetChild("booleanMacro", 0), "Value", false, nullptr);
  failedToLoad_->Set(false, nullptr);
  effectPath_->Set(std::string(), nullptr);
  selectedEffectIndex_->Set(0, nullptr);
  macroValue_->Set(0.0, nullptr);
  setMacroValueOnLoad_->Set(false, nullptr);
  EffectUnloadCallbacks.Invoke();
}

void EffectSlot::RemoveWithConnections(data::DataGroup& child) {
  // Connections to a node that is gone would dangle in the slot and pile up with each load.
  audio::model::RemoveNodeConnections(*this, child, nullptr);
  RemoveChild(&child, nullptr);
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
  Load(path, index, &caller, true);
  return data::CommandResponse{};
}

data::CommandResponse EffectSlot::HandleLoadSelectedEffect(const data::DataCommand&, const data::CallerID& caller) {
  const std::int32_t index = selectedEffectIndex_->Get();
  Load(EffectCatalogueAt(index), index, &caller, false);
  return data::CommandResponse{};
}

data::CommandResponse EffectSlot::HandleUnloadEffect(const data::DataCommand&, const data::CallerID&) {
  Unload();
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
  } else if (const Effect* effect = GetEffect(*this)) {
    name = effect->Name().Get();
  } else {
    return data::CommandResponse::InvalidCommand("No 'name' given and no effect loaded to name the preset after");
  }
  // The listener writes a file of this name into the user's folder: one plain component only.
  name = filesystem::SanitizeFileName(name);
  if (name.empty() || name == "." || name == "..") {
    return data::CommandResponse::InvalidCommand("Invalid preset name '" + name +
                                                 "': it must name a file, not be empty, '.' or '..'");
  }
  SaveEffectPresetCallbacks.Invoke(name, &caller);
  return data::CommandResponse{};
}

}  // namespace velmor::tidewheel::model
