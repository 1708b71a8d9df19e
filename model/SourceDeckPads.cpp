#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>
#include <unordered_set>

#include "model/ChannelStrip.h"
#include "model/CompressorNode.h"
#include "model/Decks.h"
#include "model/EffectSlot.h"
#include "model/EffectsUnit.h"
#include "model/Navigation.h"
#include "model/PlaybackControlNodes.h"
#include "model/Project.h"
#include "model/Sample.h"
#include "model/Sampler.h"
#include "model/ScrubbingNode.h"
#include "model/SourceDeck.h"
#include "model/UniqueName.h"
#include "model/UsageEvents.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/data/TriggerRange.h"

namespace velmor::tidewheel::model {

namespace {

using AliveToken = std::weak_ptr<data::DataGroup::Lifetime>;

constexpr double kMinimumAttack = 0.003;
// No note of 0 to 127 reaches the source sample: only the deck's own playback does.
constexpr unsigned short kSourceNote = 255;
constexpr const char* kFirstPadName = "Pad 1";

// The lower-cased extension of the file name, without its dot; empty when it has none. Only
// this reaches analytics: a path tells who the user is.
std::string ExtensionLabel(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// Sets the value to its "DEFAULT" preset when it differs from it.
void ResetToDefault(data::DataValueBase& value, const data::CallerID* caller) {
  const data::ValueVariant fallback = value.GetPreset("DEFAULT");
  if (!data::VariantEquals(value.GetVariant(), fallback)) value.SetVariant(fallback, caller);
}

void ResetNamed(const data::DataGroup& group, const char* name, const data::CallerID* caller) {
  if (data::DataValueBase* value = group.GetValue(name)) ResetToDefault(*value, caller);
}

void RemoveCurvesOf(Project* project, const data::Data& target, const data::CallerID* caller) {
  if (project != nullptr) project->RemoveCurveSequencesForEndpoint(target.GetEndpointString(), caller);
}

// A sample of the deck's song that pad note `note` plays.
std::unique_ptr<audio::model::Sample> MakeSongSample(const std::string& path, unsigned short note) {
  auto sample = std::make_unique<audio::model::Sample>();
  data::GetTypedValue<std::string>(*sample, "FilePath")->Set(path, nullptr);
  data::GetTypedValue<double>(*sample, "MinimumAttack")->Set(kMinimumAttack, nullptr);
  data::GetTypedValue<unsigned short>(*sample, "NominalNote")->Set(note, nullptr);
  data::GetTypedValue<audio::TriggerRange>(*sample, "TriggerNoteRange")->Set({note, note}, nullptr);
  return sample;
}

void SetPadNote(audio::model::Sample& sample, int pad, const data::CallerID* caller) {
  const auto note = static_cast<unsigned short>(pad);
  data::GetTypedValue<unsigned short>(sample, "NominalNote")->Set(note, caller);
  data::GetTypedValue<audio::TriggerRange>(sample, "TriggerNoteRange")->Set({note, note}, caller);
}

std::string IndexPair(int source, int target) { return std::to_string(source) + " " + std::to_string(target); }

}  // namespace

audio::model::Sample* GetSourceSample(const SourceDeck& deck) {
  const audio::model::SamplerNode* sampler = GetSampler(deck);
  const int source = deck.SourceSlotIndex();
  if (sampler == nullptr || GetSampleSlotCount(*sampler) != static_cast<std::size_t>(source) + 1) return nullptr;
  const audio::model::SampleSlot* slot = GetSampleSlot(*sampler, source);
  return slot != nullptr ? GetSample(*slot) : nullptr;
}

std::size_t GetSampleSlotCount(const data::DataGroup& group) { return group.GetChildCount("sampleSlot"); }

std::unique_ptr<data::DataGroup> CopyGroup(data::DataGroup& group, data::DataGroupFactory& factory) {
  return data::DataGroup::DeepCopy(group, factory);
}

std::unique_ptr<audio::model::Sample> CopySample(data::DataGroup& sample, data::DataGroupFactory& factory) {
  std::unique_ptr<data::DataGroup> copy = CopyGroup(sample, factory);
  if (dynamic_cast<audio::model::Sample*>(copy.get()) == nullptr) return nullptr;
  return std::unique_ptr<audio::model::Sample>(static_cast<audio::model::Sample*>(copy.release()));
}

std::string MakeUniquePadName(const std::vector<audio::model::SampleSlot*>& slots, const std::string& base) {
  std::unordered_set<std::string> taken;
  for (const audio::model::SampleSlot* slot : slots) {
    if (const audio::model::Sample* sample = GetSample(*slot)) {
      taken.insert(data::GetTypedValue<std::string>(*sample, "Name")->Get());
    }
  }
  return MakeUniqueName(base, taken);
}

bool SourceDeck::LoadSample(const std::string& path, const PostLoadActions& actions, const KeepSet& keep) {
  const audio::model::SamplerNode* sampler = GetSampler(*this);
  if (sampler == nullptr || GetScrubbingNode(*this) == nullptr || GetSampleSlotCount(*sampler) == 0) return false;
  analytics::SendEvent("Deck", "Load Sample", ExtensionLabel(path), analytics::kNoValue);
  selectedCueIndices_->Set({}, nullptr);
  if (missingContent_->Get()) {
    RelinkSamples(path);
  } else if (!LoadNewSong(path, actions, keep)) {
    return true;
  }
  if (ScrubbingNode* scrubbing = GetScrubbingNode(*this)) scrubbing->Path().Set(path, nullptr);
  return true;
}

void SourceDeck::RelinkSamples(const std::string& path) {
  sourceSongFilePath_->Set(path, nullptr);
  setCueInProgress_->Set(true, nullptr);
  data::DataGroupFactory* factory = GetFactory();
  const audio::model::SamplerNode* sampler = GetSampler(*this);
  const std::size_t count = sampler != nullptr ? GetSampleSlotCount(*sampler) : 0;
  for (std::size_t index = 0; index < count && factory != nullptr; ++index) {
    audio::model::SampleSlot* slot = GetSampleSlot(*sampler, static_cast<int>(index));
    audio::model::Sample* sample = slot != nullptr ? GetSample(*slot) : nullptr;
    std::unique_ptr<audio::model::Sample> copy = sample != nullptr ? CopySample(*sample, *factory) : nullptr;
    if (copy == nullptr) continue;
    data::GetTypedValue<std::string>(*copy, "FilePath")->Set(path, nullptr);
    slot->RemoveAllChildren(nullptr);
    slot->AddChildFromCaller(std::move(copy), nullptr);
  }
  setCueInProgress_->Set(false, nullptr);
}

bool SourceDeck::LoadNewSong(const std::string& path, const PostLoadActions& actions, const KeepSet& keep) {
  const AliveToken alive = GetLifetime();
  if (!SourceSongLoadCallbacks.Invoke(path)) return false;
  if (audio::model::SamplerNode* sampler = GetSampler(*this)) {
    for (audio::model::SampleSlot* slot : GetSampleSlots(*sampler)) slot->RemoveAllChildren(nullptr);
  }
  if (type_->Get() == Type::AUDIO_TRACK) {
    if (Project* project = FindProjectAncestor(*this)) ResetNamed(*project, "DisplayedAudioClipIdOfClipView", nullptr);
    slicerCueLength_->Set(BeatFraction::THIRTY_TWO, nullptr);
  } else {
    slicerCueLength_->Set(BeatFraction::ONE, nullptr);
  }
  ResetValues(keep);
  if (auto* controller = GetControllerInterface<SourceDeckControllerInterface>()) {
    controller->ResetToDefaults(*this, NodeKeepSet(keep), nullptr);
    if (alive.expired()) return false;
  }
  const bool flags[] = {actions.setProjectKey, actions.setProjectBpm, actions.updateDeckName, actions.autoSetCues,
                        actions.determinePitchShiftingMethod};
  for (std::size_t i = 0; i < postLoadActions_.size(); ++i) postLoadActions_[i]->Set(flags[i], nullptr);
  sourceSongFilePath_->Set(path, nullptr);
  audio::model::SamplerNode* sampler = GetSampler(*this);
  const std::size_t count = sampler != nullptr ? GetSampleSlotCount(*sampler) : 0;
  if (count == 0) return true;
  auto source = MakeSongSample(path, kSourceNote);
  data::GetTypedValue<bool>(*source, "IgnoreNoteOff")->Set(true, nullptr);
  GetSampleSlot(*sampler, static_cast<int>(count) - 1)->AddChildFromCaller(std::move(source), nullptr);
  return !alive.expired();
}

void SourceDeck::ResetValues(const KeepSet& keep) {
  KeepSet kept = keep;
  for (const char* name : {"AdjustKeyUsingCents", "AudioDeckColor", "AutoSetMode", "IsPlaying", "KeySync", "Momentary",
                           "SelectedCueIndices", "SlicerCueLength", "Type", "ViewDetail", "EffectiveUnsyncedBPM"}) {
    kept.insert(GetValue(name));
  }
  for (const auto& value : GetValues()) {
    if (!kept.contains(value.get())) ResetToDefault(*value, nullptr);
  }
}

SourceDeck::KeepSet SourceDeck::NodeKeepSet(const KeepSet& keep) const {
  KeepSet kept = keep;
  if (const audio::model::SamplerNode* sampler = GetSampler(*this)) {
    for (const char* name : {"Sync", "CurrentPolyphony", "TransposeMode"}) kept.insert(sampler->GetValue(name));
  }
  if (const auto* control = GetSourceDeckPlaybackControlNode(*this)) {
    kept.insert(&control->OriginalBPM());
    kept.insert(&control->CurrentBPM());
  }
  kept.erase(nullptr);
  return kept;
}

audio::model::SampleSlot* SourceDeck::PadSlot(int pad) const {
  const audio::model::SamplerNode* sampler = GetSampler(*this);
  if (sampler == nullptr || pad < 0 || pad == SourceSlotIndex()) return nullptr;
  return GetSampleSlot(*sampler, pad);
}

audio::model::Sample* SourceDeck::SetPadSample(double start, int pad, const data::CallerID* caller,
                                               const Color& colour, double end, bool endless) {
  const AliveToken alive = GetLifetime();
  DeckChannel* channel = FindDeckChannelAncestor(*this);
  data::DataValue<bool>* armed = channel != nullptr ? data::GetTypedValue<bool>(*channel, "Armed") : nullptr;
  const bool wasArmed = armed != nullptr && armed->Get();
  if (armed != nullptr) armed->Set(false, caller);
  audio::model::Sample* added = nullptr;
  if (PadSlot(pad) != nullptr) {
    setCueInProgress_->Set(true, caller);
    ClearPad(pad, caller);
    audio::model::SamplerNode* sampler = alive.expired() ? nullptr : GetSampler(*this);
    if (sampler == nullptr) return nullptr;
    auto sample = MakeSongSample(sourceSongFilePath_->Get(), static_cast<unsigned short>(pad));
    sample->StartPosition().Set(start, caller);
    sample->EndPosition().Set(end, caller);
    data::GetTypedValue<bool>(*sample, "Endless")->Set(endless, caller);
    Color padColour = colour;
    if (type_->Get() == Type::AUDIO_TRACK) {
      padColour = audioDeckColor_->Get();
      data::GetTypedValue<std::string>(*sample, "Name")
          ->Set(MakeUniquePadName(GetSampleSlots(*sampler), kFirstPadName), caller);
    }
    if (padColour != DefaultPadColor()) data::GetTypedValue<Color>(*sample, "Color")->Set(padColour, caller);
    if (audio::model::SampleSlot* slot = PadSlot(pad)) {
      added = static_cast<audio::model::Sample*>(slot->AddChildFromCaller(std::move(sample), nullptr));
    }
    if (alive.expired()) return nullptr;
    setCueInProgress_->Set(false, caller);
  }
  if (armed != nullptr && !alive.expired()) armed->Set(wasArmed, caller);
  return added;
}

void SourceDeck::ClearPad(int pad, const data::CallerID* caller) {
  Project* project = FindProjectAncestor(*this);
  if (audio::model::SampleSlot* slot = PadSlot(pad)) {
    RemoveCurvesOf(project, *slot, caller);
    DeselectCue(pad, caller);
    slot->RemoveAllChildren(caller);
  }
  if (pad < 0 || !ClearStrip(pad, caller)) return;
  if (audio::model::SamplePlaybackControlNode* control = GetSamplePlaybackControlNode(*this, pad)) {
    RemoveCurvesOf(project, *control, caller);
    ResetNamed(*control, "PitchSemitoneOffset", caller);
    ResetNamed(*control, "TimeStretchMultiplier", caller);
  }
}

bool SourceDeck::ClearStrip(int pad, const data::CallerID* caller) {
  ChannelStrip* strip = GetChannelStrip(*this, pad);
  if (strip == nullptr) return true;
  const AliveToken alive = GetLifetime();
  RemoveCurvesOf(FindProjectAncestor(*this), *strip, caller);
  // By index, looking afresh each time: unloading tells listeners, which may change the strip.
  for (int u = 0; !alive.expired() && u < static_cast<int>(strip->GetChildCount("effectsUnit")); ++u) {
    auto* unit = strip->GetTypedChild<EffectsUnit>("effectsUnit", u);
    if (unit == nullptr) continue;
    ResetToDefault(unit->BeatsMultiplier(), caller);
    for (int s = 0; !alive.expired() && s < static_cast<int>(unit->GetChildCount("effectSlot")); ++s) {
      if (auto* slot = unit->GetTypedChild<EffectSlot>("effectSlot", s)) slot->Unload();
    }
  }
  if (alive.expired()) return false;
  if (auto* controller = GetControllerInterface<SourceDeckControllerInterface>()) {
    if (ChannelStrip* current = GetChannelStrip(*this, pad)) controller->ResetToDefaults(*current, {}, caller);
  }
  return !alive.expired();
}

SourceDeck::PadResult SourceDeck::DuplicateCue(int source, int target, const data::CallerID* caller) {
  const audio::model::SamplerNode* sampler = GetSampler(*this);
  if (sampler == nullptr) return {nullptr, "Sampler node does not exist"};
  const auto count = static_cast<int>(GetSampleSlotCount(*sampler));
  const int sourceSlot = SourceSlotIndex();
  if (source < 0 || target < 0 || source >= count || target >= count || source == sourceSlot ||
      target == sourceSlot) {
    return {nullptr, "Source and/or target cue index is out of bounds"};
  }
  audio::model::SampleSlot* from = GetSampleSlot(*sampler, source);
  audio::model::SampleSlot* to = GetSampleSlot(*sampler, target);
  if (from == nullptr || to == nullptr) return {nullptr, "Source and/or target sample slot does not exist"};
  audio::model::Sample* original = GetSample(*from);
  if (original == nullptr) return {nullptr, "Source cue does not exist"};
  const audio::model::Sample* occupant = GetSample(*to);
  if (occupant != nullptr && data::GetTypedValue<bool>(*occupant, "Favorite")->Get()) {
    return {nullptr, "Target cue is favorited"};
  }
  data::DataGroupFactory* factory = GetFactory();
  if (factory == nullptr) return {nullptr, "Missing data group factory"};
  std::unique_ptr<audio::model::Sample> copy = CopySample(*original, *factory);
  if (copy == nullptr) return {nullptr, "Failed to clone source cue"};

  DeselectCue(target, caller);
  to->RemoveAllChildren(caller);  // the original too when source and target are one pad
  SetPadNote(*copy, target, caller);
  if (type_->Get() == Type::AUDIO_TRACK) {
    data::DataValue<std::string>* name = data::GetTypedValue<std::string>(*copy, "Name");
    name->Set(MakeUniquePadName(GetSampleSlots(*sampler), name->Get()), caller);
    data::GetTypedValue<Color>(*copy, "Color")->Set(audioDeckColor_->Get(), caller);
  }
  const std::vector<ChannelStrip*> strips = GetChannelStrips();
  if (source >= static_cast<int>(strips.size()) || target >= static_cast<int>(strips.size())) {
    return {nullptr, "SourceDeck channelStrips not found at indexes: " + IndexPair(source, target)};
  }
  if (std::unique_ptr<data::DataGroup> strip = CopyGroup(*strips[source], *factory)) {
    strips[target]->ReplaceContent(*strip, caller);
    RestoreChannelStripSidechains(*strips[target]);
  }
  auto* fromControl = GetSamplePlaybackControlNode(*this, source);
  auto* toControl = GetSamplePlaybackControlNode(*this, target);
  if (fromControl == nullptr || toControl == nullptr) {
    return {nullptr, "SourceDeck SamplePlaybackControlNode not found at indexes: " + IndexPair(source, target)};
  }
  for (const char* name : {"PitchSemitoneOffset", "TimeStretchMultiplier"}) {
    data::GetTypedValue<double>(*toControl, name)->Set(data::GetTypedValue<double>(*fromControl, name)->Get(), caller);
  }
  to->AddChildFromCaller(std::move(copy), nullptr);
  audio::model::Sample* added = GetSample(*to);
  if (added == nullptr) return {nullptr, "Failed to duplicate sample for unknown reason"};
  SelectCue(target, caller);
  return {added, {}};
}

void SourceDeck::SelectCue(int pad, const data::CallerID* caller) {
  if (selectedCueIndices_->Get() == std::vector<int>{pad}) return;
  selectedCueIndices_->Set({pad}, caller);
}

void SourceDeck::DeselectCue(int pad, const data::CallerID* caller) {
  std::vector<int> selection = selectedCueIndices_->Get();
  const auto found = std::find(selection.begin(), selection.end(), pad);
  if (found == selection.end()) return;
  selection.erase(found);
  selectedCueIndices_->Set(std::move(selection), caller);
}

bool SourceDeck::HasPadSample(int pad) const {
  const audio::model::SampleSlot* slot = PadSlot(pad);
  return slot != nullptr && GetSample(*slot) != nullptr;
}

std::vector<int> SourceDeck::GetAutoSetPadIndices() const {
  std::vector<int> pads;
  if (GetSourceSample(*this) == nullptr) return pads;
  int index = 0;
  for (const audio::model::SampleSlot* slot : SampleSlotChildren(*GetSampler(*this))) {
    const audio::model::Sample* sample = GetSample(*slot);
    if (index != SourceSlotIndex() && (sample == nullptr || !data::GetTypedValue<bool>(*sample, "Favorite")->Get())) {
      pads.push_back(index);
    }
    ++index;
  }
  return pads;
}

bool SourceDeck::SetSourceStartPosition(double start, const data::CallerID* caller) {
  const data::ActionList::ScopedSuspend suspend(GetRegistry() != nullptr ? GetRegistry()->GetActionList() : nullptr);
  audio::model::Sample* source = GetSourceSample(*this);
  if (source == nullptr) return false;
  source->StartPosition().Set(start, caller);
  return true;
}

}  // namespace velmor::tidewheel::model
