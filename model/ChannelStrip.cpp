#include "model/ChannelStrip.h"

#include <algorithm>
#include <memory>
#include <string>

#include "model/Connections.h"
#include "model/Effect.h"
#include "model/EffectSlot.h"
#include "model/EffectsUnit.h"
#include "model/MacroNodes.h"
#include "model/MixerNodes.h"
#include "model/Navigation.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/data/NodeConnections.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

using Cardinality = data::DataGroup::Cardinality;
using audio::model::ConnectionType;

// The unit whose slots a strip's settings carry: the post-fader one.
constexpr int kPostFaderUnit = 1;

// The target's value of that name takes the source's, when both groups have it.
template <typename T>
void CopyValue(data::DataGroup* target, const data::DataGroup* source, const std::string& name,
               const data::CallerID* caller) {
  if (target == nullptr || source == nullptr) return;
  data::DataValue<T>* to = data::GetTypedValue<T>(*target, name);
  const data::DataValue<T>* from = data::GetTypedValue<T>(*source, name);
  if (to != nullptr && from != nullptr) to->Set(from->Get(), caller);
}

void CopyMixerSettings(ChannelStrip& target, const ChannelStrip& source, const data::CallerID* caller) {
  CopyValue<double>(GetTrim(target), GetTrim(source), "Gain", caller);
  for (const char* band : {"Low", "Mid", "High"}) {
    for (const char* setting : {"Frequency", "Gain", "Q"}) {
      CopyValue<double>(GetThreeBandEQ(target), GetThreeBandEQ(source), std::string(band) + setting, caller);
    }
  }
  CopyValue<double>(GetComboFilter(target), GetComboFilter(source), "Value", caller);
  CopyValue<double>(GetLevel(target), GetLevel(source), "Gain", caller);
}

void RemoveSlotNode(EffectSlot& slot, data::DataGroup* node, const data::CallerID* caller) {
  if (node == nullptr) return;
  // Its connections would otherwise point at nothing.
  audio::model::RemoveNodeConnections(slot, *node, caller);
  slot.RemoveChild(node, caller);
}

// A deep copy of the source slot's effect, added to the target slot; null when the factory
// could not build it.
data::DataGroup* AddEffectCopy(EffectSlot& target, Effect& effect, const data::CallerID* caller) {
  data::DataGroupFactory* factory = effect.GetFactory() != nullptr ? effect.GetFactory() : target.GetFactory();
  std::unique_ptr<data::DataGroup> copy = factory != nullptr ? data::DataGroup::DeepCopy(effect, *factory) : nullptr;
  if (copy == nullptr) {
    VELMOR_LOG_ERROR(Model) << "Could not copy the effect of an effect slot";
    return nullptr;
  }
  return target.AddChildFromCaller(std::move(copy), caller);
}

void ConnectEffect(data::DataGroup& pre, data::DataGroup& effect, data::DataGroup& post) {
  audio::model::ConnectNodes(pre, effect, ConnectionType::Audio, 2, {{0, 0}, {1, 1}});
  audio::model::ConnectNodes(effect, post, ConnectionType::Audio, 2, {{0, 2}, {1, 3}});
}

// Brings the target slot's loaded effect in line with the source slot's.
void CopyLoadedEffect(EffectSlot& target, const EffectSlot& source, const data::CallerID* caller) {
  Effect* sourceEffect = GetEffect(source);
  const bool hadEffect = GetEffect(target) != nullptr;
  if (hadEffect) RemoveSlotNode(target, GetEffect(target), caller);
  if (sourceEffect == nullptr) {
    if (hadEffect) RemoveSlotNode(target, GetPreEffect(target), caller);
    return;
  }
  data::DataGroup* effect = AddEffectCopy(target, *sourceEffect, caller);
  if (effect == nullptr) return;
  if (hadEffect) {
    data::DataGroup* pre = GetPreEffect(target);
    data::DataGroup* post = GetPostEffect(target);
    if (pre == nullptr || post == nullptr) {
      VELMOR_LOG_ERROR(Model) << "Effect slot does not contain pre and post effect nodes";
      return;
    }
    ConnectEffect(*pre, *effect, *post);
    return;
  }
  data::DataGroup* pre = target.AddChildFromCaller(std::make_unique<audio::model::PreEffectNode>(), caller);
  data::DataGroup* post = GetPostEffect(target);
  data::DataGroup* macro = GetBooleanMacro(target);
  if (pre == nullptr || post == nullptr || macro == nullptr) {
    VELMOR_LOG_ERROR(Model) << "Effect slot does not contain pre and post effect nodes and boolean macro";
    return;
  }
  audio::model::ConnectNodes(target, *pre, ConnectionType::Audio, 2, {{0, 0}, {1, 1}});
  ConnectEffect(*pre, *effect, *post);
  audio::model::ConnectNodes(*macro, *pre, ConnectionType::Event, 1, {{0, 0}});
  audio::model::ConnectNodes(*macro, *post, ConnectionType::Event, 1, {{1, 0}});
}

void CopySlot(EffectSlot& target, const EffectSlot& source, const data::CallerID* caller) {
  target.EffectPath().Set(source.EffectPath().Get(), caller);
  target.FailedToLoad().Set(source.FailedToLoad().Get(), caller);
  target.MacroValue().Set(source.MacroValue().Get(), caller);
  target.SelectedEffectIndex().Set(source.SelectedEffectIndex().Get(), caller);
  target.SetMacroValueOnLoad().Set(source.SetMacroValueOnLoad().Get(), caller);
  target.EffectMode().Set(source.EffectMode().Get(), caller);
  CopyLoadedEffect(target, source, caller);
  const std::int32_t mode = target.EffectMode().Get();
  if (data::DataGroup* pre = GetPreEffect(target)) {
    data::GetTypedValue<std::int32_t>(*pre, "EffectMode")->Set(mode, caller);
  }
  if (data::DataGroup* post = GetPostEffect(target)) {
    data::GetTypedValue<std::int32_t>(*post, "EffectMode")->Set(mode, caller);
    CopyValue<bool>(post, GetPostEffect(source), "EffectLoaded", caller);
  }
  CopyValue<bool>(GetBooleanMacro(target), GetBooleanMacro(source), "Value", caller);
}

void CopyEffectsUnit(ChannelStrip& target, const ChannelStrip& source, const data::CallerID* caller) {
  EffectsUnit* targetUnit = GetEffectsUnit(target, kPostFaderUnit);
  const EffectsUnit* sourceUnit = GetEffectsUnit(source, kPostFaderUnit);
  if (targetUnit == nullptr || sourceUnit == nullptr) return;
  targetUnit->BeatsMultiplier().Set(sourceUnit->BeatsMultiplier().Get(), caller);
  const std::vector<EffectSlot*> targetSlots = GetEffectSlots(*targetUnit);
  const std::vector<EffectSlot*> sourceSlots = GetEffectSlots(*sourceUnit);
  // Slot counts change only through the chain's own operations.
  if (targetSlots.size() != sourceSlots.size()) return;
  for (std::size_t i = 0; i < targetSlots.size(); ++i) CopySlot(*targetSlots[i], *sourceSlots[i], caller);
}

}  // namespace

ChannelStrip::ChannelStrip()
    : NodeGroup("channelStrip", "A channel strip",
                {{"trim", Cardinality::One},
                 {"threeBandEQ", Cardinality::One},
                 {"comboFilter", Cardinality::One},
                 {"pan", Cardinality::One},
                 {"level", Cardinality::One},
                 {"effectsUnit", Cardinality::Many},
                 {"levelMeter", Cardinality::One},
                 {"muteSolo", Cardinality::One},
                 {"recorder", Cardinality::One},
                 {"connection", Cardinality::Many}}) {
  DeclareTransientValue(*this, "SelectedFilterPanDropdownIndex", std::int32_t{0},
                        "The currently selected index of the dropdown for the filter and pan knob.");
}

ChannelStrip::~ChannelStrip() = default;

void ChannelStrip::CopySettingsFrom(const ChannelStrip& source, const data::CallerID* caller) {
  CopyMixerSettings(*this, source, caller);
  CopyEffectsUnit(*this, source, caller);
}

void SetEffectSlotCounts(const data::DataGroup& channel, const std::vector<int>& counts) {
  if (const ChannelStrip* strip = GetChannelStrip(channel, 0)) SetStripEffectSlotCounts(*strip, counts);
}

void SetStripEffectSlotCounts(const ChannelStrip& strip, const std::vector<int>& counts) {
  std::size_t index = 0;
  for (EffectsUnit* unit : EffectsUnitChildren(strip)) {
    if (index == counts.size()) break;
    unit->SetEffectSlotCount(static_cast<unsigned>(std::clamp(counts[index++], 0, EffectsUnit::kMaxEffectSlots)));
  }
}

std::vector<data::DataGroup::ChildType> AppendChannelStripChildTypes(std::vector<data::DataGroup::ChildType> types) {
  types.push_back({"channelStrip", Cardinality::One});
  types.push_back({"cacheNode", Cardinality::One});
  types.push_back({"connection", Cardinality::Many});
  return types;
}

}  // namespace velmor::tidewheel::model
