#include "model/EffectsUnit.h"

#include <algorithm>
#include <vector>

#include "model/CommandParameters.h"
#include "model/EffectSlot.h"
#include "model/MacroNodes.h"
#include "model/MixerNodes.h"
#include "model/Navigation.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/data/NodeConnections.h"

namespace velmor::tidewheel::model {

namespace {

constexpr int kStereo = 2;
constexpr std::int32_t kHighestBeatsMultiplier = 11;
constexpr const char* kInvalidSlotCount = "Missing or invalid 'num_effect_slots'";

void Link(data::DataGroup& from, data::DataGroup& to) {
  audio::model::ConnectNodes(from, to, audio::model::ConnectionType::Audio, kStereo, {});
}

void Unlink(data::DataGroup& from, data::DataGroup& to) {
  audio::model::DisconnectNodes(from, to, audio::model::ConnectionType::Audio, kStereo, {});
}

// A macro rule that hands the macro's value to an effect node's on switch.
std::unique_ptr<audio::model::Rule> MakeEffectOnRule() {
  auto rule = std::make_unique<audio::model::Rule>();
  const data::CallerID caller;
  rule->Inputs().Set({"Value"}, &caller);
  rule->Output().Set("EffectOn", &caller);
  rule->AddChild(std::make_unique<data::DataGroup>("passthrough", "passthrough", data::ALLOW_ANY_CHILDREN));
  return rule;
}

}  // namespace

EffectsUnit::EffectsUnit()
    : NodeGroup(
          "effectsUnit", "Represents a unit for effects for the sampler",
          {{"effectSlot", Cardinality::Many}, {"connection", Cardinality::Many}, {"passThrough", Cardinality::One}}),
      beatsMultiplier_(DeclareSavedUndoableValue(*this, "BeatsMultiplier", std::int32_t{7},
                                                 "The index of the current beats multiplier value")) {
  SetLinearRange(*beatsMultiplier_, 0, kHighestBeatsMultiplier, 7);
  AddCommand("DecrementBeats", "Decrease the effects unit beats value", "id-command-effects-unit-beats-decrement",
             &EffectsUnit::HandleDecrementBeats);
  AddCommand("IncrementBeats", "Increase the effects unit beats value", "id-command-effects-unit-beats-increment",
             &EffectsUnit::HandleIncrementBeats);
  AddCommand("SetNumEffectSlots", "Sets the number of effect slots, adding or removing slots from the end as necessary",
             &EffectsUnit::HandleSetNumEffectSlots);
  AddCommand(
      "LoadEffectToFirstAvailableSlot", "Loads the provided effect to the first available slot in this effect unit",
      "id-command-effects-unit-load-to-first-available-slot", &EffectsUnit::HandleLoadEffectToFirstAvailableSlot);
}

EffectsUnit::~EffectsUnit() = default;

data::DataGroup* EffectsUnit::ChainTail() const {
  const std::vector<data::DataGroup*> slots = GetChildren("effectSlot");
  return slots.empty() ? GetPassThrough(*this) : slots.back();
}

std::unique_ptr<EffectSlot> EffectsUnit::CreateEffectSlot() {
  auto slot = std::make_unique<EffectSlot>();
  data::DataGroup* post = slot->AddChild(std::make_unique<audio::model::PostEffectNode>());
  data::DataGroup* macro = slot->AddChild(std::make_unique<audio::model::BooleanMacroNode>());
  macro->AddChild(MakeEffectOnRule());
  macro->AddChild(MakeEffectOnRule());
  Link(*slot, *post);
  Link(*post, *slot);
  return slot;
}

EffectSlot* EffectsUnit::AppendEffectSlot() {
  data::DataGroup* tail = ChainTail();
  if (tail != nullptr) Unlink(*tail, *this);
  auto* slot = static_cast<EffectSlot*>(AddChild(CreateEffectSlot()));
  if (slot == nullptr) return nullptr;
  if (tail != nullptr) Link(*tail, *slot);
  Link(*slot, *this);
  return slot;
}

void EffectsUnit::RemoveLastEffectSlot() {
  const std::vector<data::DataGroup*> slots = GetChildren("effectSlot");
  if (slots.empty()) return;
  data::DataGroup* last = slots.back();
  data::DataGroup* before = slots.size() > 1 ? slots[slots.size() - 2] : GetPassThrough(*this);
  Unlink(*last, *this);
  if (before != nullptr) {
    Unlink(*before, *last);
    Link(*before, *this);
  }
  RemoveChild(last, nullptr);
}

void EffectsUnit::SetEffectSlotCount(unsigned count) {
  while (GetEffectSlotCount(*this) < count) {
    if (AppendEffectSlot() == nullptr) return;
  }
  while (GetEffectSlotCount(*this) > count) RemoveLastEffectSlot();
}

void EffectsUnit::StepBeatsMultiplier(int step, const data::CallerID& caller) {
  const std::int32_t next = std::clamp(beatsMultiplier_->Get() + step, 0, kHighestBeatsMultiplier);
  beatsMultiplier_->Set(next, &caller);
}

data::CommandResponse EffectsUnit::HandleDecrementBeats(const data::DataCommand&, const data::CallerID& caller) {
  StepBeatsMultiplier(-1, caller);
  return data::CommandResponse{};
}

data::CommandResponse EffectsUnit::HandleIncrementBeats(const data::DataCommand&, const data::CallerID& caller) {
  StepBeatsMultiplier(1, caller);
  return data::CommandResponse{};
}

data::CommandResponse EffectsUnit::HandleSetNumEffectSlots(const data::DataCommand& command, const data::CallerID&) {
  const auto count = IntParameter(command, "num_effect_slots");
  if (!count || *count < 0 || *count > kMaxEffectSlots) return data::CommandResponse::InvalidCommand(kInvalidSlotCount);
  SetEffectSlotCount(static_cast<unsigned>(*count));
  return data::CommandResponse{};
}

data::CommandResponse EffectsUnit::HandleLoadEffectToFirstAvailableSlot(const data::DataCommand& command,
                                                                        const data::CallerID&) {
  const auto path = TextParameter(command, "effect_path");
  if (!path) return data::CommandResponse::InvalidCommand("Missing or invalid 'effect_path'");
  LoadEffectToFirstAvailableSlotCallbacks.Invoke(*path);
  return data::CommandResponse{};
}

}  // namespace velmor::tidewheel::model
