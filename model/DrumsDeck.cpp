#include "model/DrumsDeck.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "model/ChannelStrip.h"
#include "model/CommandParameters.h"
#include "model/DeckChannel.h"
#include "model/DeckChannelOperations.h"
#include "model/EffectSlot.h"
#include "model/EffectsUnit.h"
#include "model/Navigation.h"
#include "model/Project.h"
#include "model/Sample.h"
#include "model/Sampler.h"
#include "model/ValueDeclarations.h"
#include "velmor/Color.h"
#include "velmor/data/DataCommand.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

namespace {

using Cardinality = data::DataGroup::Cardinality;

// A new pad sample plays at most this many seconds from its start.
constexpr double kPadSampleSeconds = 10.0;
// No kit has this many pads.
constexpr std::uint32_t kNoPad = 0x7fffffffu;

template <typename T>
void SetValue(data::DataGroup& group, std::string_view name, T value) {
  if (auto* typed = data::GetTypedValue<T>(group, name)) typed->Set(std::move(value), nullptr);
}

template <typename T>
void ResetValue(data::DataGroup& group, std::string_view name) {
  if (auto* typed = data::GetTypedValue<T>(group, name)) typed->Set(typed->GetDefault(), nullptr);
}

template <typename T>
T ValueOr(const data::DataGroup& group, std::string_view name, T fallback) {
  const auto* typed = data::GetTypedValue<T>(group, name);
  return typed != nullptr ? typed->Get() : fallback;
}

// The old sample's settings under the new file; a sample that loaded also starts over from
// its beginning when the play range is reset.
std::unique_ptr<data::DataGroup> CopyForNewFile(audio::model::Sample& old, const std::string& filePath,
                                                bool resetPlayRange, data::DataGroupFactory& factory) {
  const bool failed = ValueOr(old, "FailedToLoad", false);
  auto copy = data::DataGroup::DeepCopy(old, factory);
  if (copy == nullptr) return nullptr;
  SetValue(*copy, "FilePath", filePath);
  ResetValue<double>(*copy, "SourceFileLength");
  ResetValue<Color>(*copy, "Color");
  if (!failed && resetPlayRange && !ValueOr(*copy, "Reverse", false)) {
    ResetValue<double>(*copy, "StartPosition");
    SetValue(*copy, "EndPosition", kPadSampleSeconds);
  }
  return copy;
}

std::unique_ptr<data::DataGroup> NewPadSample(const std::string& filePath, std::int32_t cueIndex) {
  auto sample = std::make_unique<audio::model::Sample>();
  SetValue(*sample, "FilePath", filePath);
  SetValue(*sample, "IgnoreNoteOff", true);
  SetValue(*sample, "TriggerChannel", cueIndex);
  SetValue(*sample, "EndPosition", kPadSampleSeconds);
  SetValue(*sample, "Endless", false);
  SetValue(*sample, "Polyphonic", false);
  return sample;
}

DeckChannel* FindOwnDeckChannel(data::DataGroup& group) {
  if (auto* channel = dynamic_cast<DeckChannel*>(&group)) return channel;
  return FindDeckChannelAncestor(group);
}

// The group's index among its parent's children of its key; -1 without a parent.
int IndexAmongSiblings(const data::DataGroup& group) {
  return group.GetParent() != nullptr ? group.GetParent()->GetChildIndex(group) : -1;
}

}  // namespace

DrumsDeck::DrumsDeck()
    : NodeGroup("drumsDeck", "Drums deck group",
                {{"sampler", Cardinality::One},
                 {"drumsPlaybackControlNode", Cardinality::One},
                 {"channelStrip", Cardinality::Many},
                 {"connection", Cardinality::Many}}) {
  empty_ = DeclareUndoableValue(*this, "Empty", true, "Whether the deck is empty");
  DeclareTransientValue(*this, "MissingContent", false, "Whether content is missing from the drums deck");
  DeclareUndoableValue(*this, "Name", std::string(), "The drums deck (kit) content name");
  DeclareViewValues();
  // Carried over to and from an instrument deck when the channel's deck is replaced.
  DeclareSavedUndoableValue(*this, "PlayInKey", true,
                            "Indicates whether the Drums Deck should play all notes in a key/scale.");
  AddCommand("SetCue", "Set a cue on the Drums Deck", "id-command-cue-set", &DrumsDeck::HandleSetCue);
  AddCommand("DeleteCues", "Delete cues with given indices", "id-command-cues-delete", &DrumsDeck::HandleDeleteCues);
  AddCommand("SelectAllCues", "Select all cues", "id-command-drumsdeck-cues-select-all",
             &DrumsDeck::HandleSelectAllCues);
  AddCommand("SwapCues", "Swap two cues on the Drums Deck", "id-command-cues-swap", &DrumsDeck::HandleUnsupported);
  AddCommand("DuplicateCue", "Duplicate a cue on the Drums Deck", "id-command-cue-duplicate",
             &DrumsDeck::HandleUnsupported);
}

DrumsDeck::~DrumsDeck() = default;

void DrumsDeck::DeclareViewValues() {
  auto* detail = DeclareTransientValue(*this, "ViewDetail", 912.0,
                                       "The level of detail in the waveform for this deck (pixels per second)");
  detail->AddPreset("USER_MINIMUM", 14.25);
  detail->AddPreset("USER_MAXIMUM", 1824.0);
  DeclareTransientValue(*this, "StepsPerQuarterNote", std::vector<std::int32_t>(16, 4),
                        "The number of steps displayed per quarter note for each pad");
  DeclareTransientValue(*this, "ShowGridControls", false, "Enables the pad grid controls in the view");
  DeclareTransientValue(*this, "KeyboardModePadIndex", std::int32_t{-1},
                        "The index of the pad being used for keyboard mode, or -1 if keyboard mode is not active");
  DeclareTransientValue(*this, "PadPressed", std::vector<std::int32_t>{},
                        "A vector indicating whether the pad at the i'th index is pressed");
  selectedCueIndices_ = DeclareTransientValue(
      *this, "SelectedCueIndices", std::vector<std::int32_t>{},
      "The selected cue indices in chronological order. There are no duplicates");
  DeclareTransientValue(*this, "SelectedSequenceGenreName", std::string("None"),
                        "The name of the currently selected genre to be used when populating a sequence for this "
                        "drums deck");
}

audio::model::Sample* DrumsDeck::SetCueSample(std::int32_t cueIndex, const std::string& filePath,
                                              bool keepSampleSettings, bool resetPlayRange) {
  audio::model::SamplerNode* sampler = GetSampler(*this);
  if (sampler == nullptr) return nullptr;
  audio::model::SampleSlot* slot = GetSampleSlot(*sampler, cueIndex);
  if (cueIndex < 0 || slot == nullptr) return nullptr;
  DeselectCue(cueIndex, nullptr);
  audio::model::Sample* old = GetSample(*slot);
  std::unique_ptr<data::DataGroup> sample;
  if (old != nullptr && (ValueOr(*old, "FailedToLoad", false) || keepSampleSettings) && GetFactory() != nullptr) {
    sample = CopyForNewFile(*old, filePath, resetPlayRange, *GetFactory());
  }
  if (sample == nullptr) {
    sample = NewPadSample(filePath, cueIndex);
    ResetCue(cueIndex);
  }
  slot->RemoveAllChildren(nullptr);
  auto* added = dynamic_cast<audio::model::Sample*>(slot->AddChild(std::move(sample)));
  if (added == nullptr) return nullptr;
  empty_->Set(false, nullptr);
  return added;
}

void DrumsDeck::SelectCue(std::int32_t cueIndex, const data::CallerID* caller) {
  const std::vector<std::int32_t> only{cueIndex};
  if (selectedCueIndices_->Get() != only) selectedCueIndices_->Set(only, caller);
}

void DrumsDeck::DeselectCue(std::int32_t cueIndex, const data::CallerID* caller) {
  std::vector<std::int32_t> selection = selectedCueIndices_->Get();
  const auto found = std::find(selection.begin(), selection.end(), cueIndex);
  if (found == selection.end()) return;
  selection.erase(found);
  selectedCueIndices_->Set(std::move(selection), caller);
}

void DrumsDeck::ResetCue(std::int32_t cueIndex) {
  auto* control = GetDrumsPlaybackControlNode(*this);
  auto* cue = control != nullptr ? control->GetTypedChild<DrumsPlaybackControlNodeCue>("drumsPlaybackControlNodeCue",
                                                                                       cueIndex)
                                 : nullptr;
  if (cue == nullptr) return;
  cue->PitchSemitoneOffset().Set(cue->PitchSemitoneOffset().GetDefault(), nullptr);
  cue->PlaybackSpeed().Set(cue->PlaybackSpeed().GetDefault(), nullptr);
}

bool DrumsDeck::IsCueParameter(data::Id id, std::int32_t cueIndex) const {
  const data::Data* node = GetRegistry() != nullptr ? GetRegistry()->Find(id) : nullptr;
  if (node == nullptr || FindDrumsDeckAncestor(*node) != this) return false;
  const data::DataGroup* pad = FindChannelStripAncestor(*node);
  if (pad == nullptr) pad = FindDrumsPlaybackControlNodeCueAncestor(*node);
  return pad != nullptr && IndexAmongSiblings(*pad) == cueIndex;
}

void DrumsDeck::ResetPadToDefaults(data::DataGroup& group, const data::CallerID& caller) {
  if (auto* controller = GetControllerInterface<DrumsDeckControllerInterface>()) {
    controller->ResetToDefaults(group, caller);
  }
}

std::string DrumsDeck::DeleteCue(std::int32_t cueIndex, const data::CallerID& caller) {
  audio::model::SamplerNode* sampler = GetSampler(*this);
  audio::model::SampleSlot* slot = sampler != nullptr && cueIndex >= 0 ? GetSampleSlot(*sampler, cueIndex) : nullptr;
  if (slot == nullptr) return "cue_index is out of bounds";
  if (GetSample(*slot) == nullptr) return "Sample does not exist";
  // The pad's automation goes with its sample, strip and cue settings.
  Project* project = FindProjectAncestor(*this);
  const auto removeCurves = [project, &caller](const data::Data& target) {
    if (project != nullptr) project->RemoveCurveSequencesForEndpoint(target.GetEndpointString(), &caller);
  };
  // Every step calls out, and an observer may remove the deck: the caller sees that and stops.
  const auto alive = GetLifetime();
  removeCurves(*slot);
  if (alive.expired()) return {};
  DeselectCue(cueIndex, &caller);
  if (alive.expired()) return {};
  slot->RemoveAllChildren(&caller);
  if (alive.expired()) return {};
  std::string error;
  if (ChannelStrip* strip = GetChannelStrip(*this, cueIndex)) {
    removeCurves(*strip);
    if (alive.expired()) return {};
    for (auto* unit : EffectsUnitChildren(*strip)) {
      for (EffectSlot* effectSlot : GetEffectSlots(*unit)) effectSlot->Unload();
    }
    if (alive.expired()) return {};
    ResetPadToDefaults(*strip, caller);
    if (alive.expired()) return {};
  } else {
    error = "DrumsDeck channelStrip not found at index: " + std::to_string(cueIndex);
  }
  auto* control = GetDrumsPlaybackControlNode(*this);
  if (control == nullptr) return "The drums deck control node does not exist";
  if (auto* cue = control->GetChild("drumsPlaybackControlNodeCue", cueIndex)) {
    removeCurves(*cue);
    if (alive.expired()) return {};
    ResetPadToDefaults(*cue, caller);
  }
  return error;
}

data::CommandResponse DrumsDeck::HandleSetCue(const data::DataCommand& command, const data::CallerID& caller) {
  DeckChannel* channel = FindOwnDeckChannel(*this);
  const ScopedDeckSourcePropertiesRestore restore(
      channel, channel != nullptr && channel->DeckSourcePropertiesChanged().Get());
  const auto filePath = TextParameter(command, "file_path");
  const auto cueIndex = filePath ? UnsignedParameter(command, "cue_index") : std::nullopt;
  if (!cueIndex) {
    return data::CommandResponse::InvalidCommand(
        "Missing or invalid 'file_path' and 'cue_index' parameters from the command");
  }
  // An index beyond the 32-bit signed range names no pad either.
  const auto index = static_cast<std::int32_t>(std::min<std::uint32_t>(*cueIndex, kNoPad));
  if (*cueIndex >= kNoPad || SetCueSample(index, *filePath, true, true) == nullptr) {
    return data::CommandResponse::InvalidCommand("Failed to set cue");
  }
  SelectCue(index, &caller);
  return data::CommandResponse{};
}

data::CommandResponse DrumsDeck::HandleDeleteCues(const data::DataCommand& command, const data::CallerID& caller) {
  std::vector<std::int32_t> indices;
  if (!command.GetParameter("cue_indices", indices)) {
    return Refuse("Missing or invalid 'cue_indices' parameter from the command");
  }
  if (GetSampler(*this) == nullptr) return Refuse("SamplerNode does not exist");
  std::string error;
  const auto alive = GetLifetime();
  for (const std::int32_t index : indices) {
    std::string padError = DeleteCue(index, caller);
    // Unloading effects and resetting values call out: an observer may have removed the deck.
    if (alive.expired()) return Refuse("The drums deck was removed while its cues were deleted");
    if (!padError.empty()) error = std::move(padError);
  }
  return error.empty() ? data::CommandResponse{} : Refuse(std::move(error));
}

data::CommandResponse DrumsDeck::HandleSelectAllCues(const data::DataCommand&, const data::CallerID& caller) {
  audio::model::SamplerNode* sampler = GetSampler(*this);
  if (sampler == nullptr) return data::CommandResponse::InvalidCommand("SamplerNode does not exist");
  std::vector<std::int32_t> withSamples;
  std::int32_t index = 0;
  for (auto* slot : SampleSlotChildren(*sampler)) {
    if (GetSample(*slot) != nullptr) withSamples.push_back(index);
    ++index;
  }
  selectedCueIndices_->Set(std::move(withSamples), &caller);
  return data::CommandResponse{};
}

// Swapping and duplicating pads is not offered by the drums deck: refused rather than
// answered as done.
data::CommandResponse DrumsDeck::HandleUnsupported(const data::DataCommand& command, const data::CallerID&) {
  return data::CommandResponse::InvalidCommand("\"" + command.GetName() + "\" is not supported by the drums deck");
}

DrumsPlaybackControlNode::DrumsPlaybackControlNode()
    : Node("drumsPlaybackControlNode", "Drums playback control node",
           {{"drumsPlaybackControlNodeCue", Cardinality::Many}}) {}

DrumsPlaybackControlNode::~DrumsPlaybackControlNode() = default;

DrumsPlaybackControlNodeCue::DrumsPlaybackControlNodeCue()
    : DataGroup("drumsPlaybackControlNodeCue", "Represents a given cue for a drums control node",
                data::ALLOW_NO_CHILDREN) {
  playbackSpeed_ = DeclareUndoableValue(
      *this, "PlaybackSpeed", 1.0, "The playback speed factor for the sample (1.0: normal speed, 0.5: half speed)");
  SetLinearRange(*playbackSpeed_, 0.25, 4.0, 1.0);
  pitchSemitoneOffset_ =
      DeclareUndoableValue(*this, "PitchSemitoneOffset", 0.0, "The key shift value of the given cue in semitones");
  SetLinearRange(*pitchSemitoneOffset_, -24.0, 24.0, 0.0);
}

DrumsPlaybackControlNodeCue::~DrumsPlaybackControlNodeCue() = default;

ChannelStrip* FindChannelStripAncestor(const data::Data& node) { return FindAncestor<ChannelStrip>(node); }

DrumsPlaybackControlNodeCue* FindDrumsPlaybackControlNodeCueAncestor(const data::Data& node) {
  return FindAncestor<DrumsPlaybackControlNodeCue>(node);
}

}  // namespace velmor::tidewheel::model
