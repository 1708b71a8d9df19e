#include <limits>
#include <optional>
#include <utility>

#include "model/ChannelStrip.h"
#include "model/CommandParameters.h"
#include "model/CompressorNode.h"
#include "model/Navigation.h"
#include "model/PlaybackControlNodes.h"
#include "model/Project.h"
#include "model/Sample.h"
#include "model/Sampler.h"
#include "model/SourceDeck.h"
#include "model/TempoMapText.h"
#include "model/UsageEvents.h"
#include "velmor/Constants.h"
#include "velmor/audio/TempoMap.h"
#include "velmor/audio/TempoMapBeatGrid.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataCommand.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/data/TriggerRange.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

using data::CommandResponse;

constexpr const char* kNoSampler = "SamplerNode does not exist";
constexpr const char* kCueOutOfBounds = "cue_index is out of bounds";
constexpr const char* kNoSong = "Source song not loaded";
constexpr const char* kNotEdited = "Beat grid has not been edited.";
constexpr const char* kNotInEditMode = "Must be in beatgrid edit mode.";
constexpr const char* kAutoSetTitle = "id-command-sourcedeck-cues-autoset";
constexpr double kEndless = std::numeric_limits<double>::max();

data::ActionList* UndoListOf(const data::DataGroup& group) {
  return group.GetRegistry() != nullptr ? group.GetRegistry()->GetActionList() : nullptr;
}

void CloseClipView(const data::DataGroup& deck) {
  Project* project = FindProjectAncestor(deck);
  data::DataValueBase* clip = project != nullptr ? project->GetValue("DisplayedAudioClipIdOfClipView") : nullptr;
  if (clip != nullptr) clip->SetVariant(clip->GetPreset("DEFAULT"), nullptr);
}

double Double(const data::DataGroup& group, const char* name) { return data::GetTypedValue<double>(group, name)->Get(); }

void SetDouble(const data::DataGroup& group, const char* name, double value, const data::CallerID* caller) {
  data::GetTypedValue<double>(group, name)->Set(value, caller);
}

std::string IndexPair(int source, int target) { return std::to_string(source) + " " + std::to_string(target); }

}  // namespace

void SourceDeck::DeclareCommands() {
  AddCommand("SetSourceSong", "Set a source song on the Source Deck", "id-command-sourcedeck-source-song-set",
             &SourceDeck::HandleSetSourceSong);
  AddCommand("RemoveSourceSong", "Remove the source song from the Source Deck", &SourceDeck::HandleRemoveSourceSong);
  DeclareCueCommands();
  AddCommand("ChangeSlicerCueLength", "Increase/decrease the slicer cue length",
             "id-command-sourcedeck-slicer-change-cue-length", &SourceDeck::HandleChangeSlicerCueLength);
  AddCommand("ShiftSlicerRegion", "Shift the slicer region forward/backward",
             "id-command-sourcedeck-slicer-shift-region", &SourceDeck::HandleShiftSlicerRegion);
  DeclareBeatgridCommands();
}

void SourceDeck::DeclareCueCommands() {
  AddCommand("SetCue", "Set a cue on the Source Deck", "id-command-cue-set", &SourceDeck::HandleSetCue);
  AddCommand("DeleteCues", "Delete cues with given indices", "id-command-cues-delete", &SourceDeck::HandleDeleteCues);
  AddCommand("SelectAllCues", "Select all cues", "id-command-sourcedeck-cues-select-all",
             &SourceDeck::HandleSelectAllCues);
  AddCommand("SwapCues", "Swap two cues on the Source Deck", "id-command-cues-swap", &SourceDeck::HandleSwapCues);
  AddCommand("DuplicateCue", "Duplicate a cue on the Source Deck", "id-command-cue-duplicate",
             &SourceDeck::HandleDuplicateCue);
  AddCommand("AutoSetCues", "Automatically set cues on the Source Deck", "id-command-sourcedeck-cues-autoset",
             &SourceDeck::HandleAutoSetCues);
}

void SourceDeck::DeclareBeatgridCommands() {
  AddCommand("StartBeatgridEdit", "Start editing beatgrid.", "id-command-sourcedeck-start-beatgrid-edit",
             &SourceDeck::HandleStartBeatgridEdit);
  AddCommand("SaveBeatgridEdit", "Save beatgrid edit.", "id-command-sourcedeck-save-beatgrid-edit",
             &SourceDeck::HandleSaveBeatgridEdit);
  AddCommand("CancelBeatgridEdit", "Cancel editing the beatgrid.", "id-command-sourcedeck-cancel-beatgrid-edit",
             &SourceDeck::HandleCancelBeatgridEdit);
  AddCommand("StartTappingCommand", "Start tapping in a beatgrid.", "id-command-sourcedeck-start-tapping",
             &SourceDeck::HandleStartTappingCommand);
  AddCommand("EndTappingCommand", "End tapping in a beatgrid.", "id-command-sourcedeck-end-tapping",
             &SourceDeck::HandleEndTappingCommand);
}

CommandResponse SourceDeck::HandleSetSourceSong(const data::DataCommand& command, const data::CallerID&) {
  const auto path = TextParameter(command, "file_path");
  if (!path) return CommandResponse::InvalidCommand("Missing or invalid 'file_path' parameter from the command");
  const PostLoadActions actions = type_->Get() == Type::AUDIO_TRACK ? PostLoadActions{true, true, true, false, false}
                                                                    : PostLoadActions{true, false, true, true, true};
  if (!LoadSample(*path, actions, {})) return CommandResponse::InvalidCommand("Failed to set source song");
  return CommandResponse{};
}

CommandResponse SourceDeck::HandleRemoveSourceSong(const data::DataCommand&, const data::CallerID& caller) {
  sourceSongFilePath_->Set(std::string(), &caller);
  selectedCueIndices_->Set({}, &caller);
  if (const audio::model::SamplerNode* sampler = GetSampler(*this)) {
    for (audio::model::SampleSlot* slot : GetSampleSlots(*sampler)) slot->RemoveAllChildren(&caller);
  }
  return CommandResponse{};
}

CommandResponse SourceDeck::HandleSetCue(const data::DataCommand& command, const data::CallerID& caller) {
  const auto index = UnsignedParameter(command, "cue_index");
  if (!index) return CommandResponse::InvalidCommand("Missing 'cue_index' parameter from the command");
  const audio::model::SamplerNode* sampler = GetSampler(*this);
  if (sampler == nullptr) return CommandResponse::InvalidCommand(kNoSampler);
  if (*index >= GetSampleSlotCount(*sampler) || *index == static_cast<std::uint32_t>(SourceSlotIndex())) {
    return CommandResponse::InvalidCommand(kCueOutOfBounds);
  }
  if (sourceSongFilePath_->Get().empty()) return CommandResponse::InvalidCommand("Source song has not been set");
  const int pad = static_cast<int>(*index);
  const double position = SnapToGrid(DoubleParameter(command, "cue_position").value_or(GetCurrentPosition()));
  if (SetPadSample(position, pad, &caller, DefaultPadColor(), kEndless, true) == nullptr) {
    return CommandResponse::InvalidCommand("Failed to add sample");
  }
  SelectCue(pad, &caller);
  return CommandResponse{};
}

double SourceDeck::SnapToGrid(double position) const {
  if (!CueSnapEnabled) return position;
  const auto map = TempoMapFromString(beatgridEditModeOn_->Get() ? editModeTempoMap_->Get() : tempoMap_->Get());
  const audio::model::Sample* source = GetSourceSample(*this);
  if (map == nullptr || source == nullptr) return position;
  const std::int64_t limit = map->SecondsToTicks(Double(*source, "SourceFileLength"));
  const std::optional<std::int64_t> snapped = musical_theory::SnapTicksToGrid(
      map->SecondsToTicks(position), static_cast<std::int64_t>(CueSnapTicks), *map, limit);
  return snapped ? map->TicksToSeconds(*snapped) : position;
}

CommandResponse SourceDeck::HandleDeleteCues(const data::DataCommand& command, const data::CallerID& caller) {
  std::vector<std::int32_t> indices;
  if (!command.GetParameter("cue_indices", indices)) {
    return CommandResponse::InvalidCommand("Missing or invalid 'cue_indices' parameter from the command");
  }
  const audio::model::SamplerNode* sampler = GetSampler(*this);
  if (sampler == nullptr) return CommandResponse::InvalidCommand(kNoSampler);
  const bool favourites = FlagParameter(command, "favorites_included");
  const auto lifetime = GetLifetime();
  std::string error;
  for (const std::int32_t index : indices) {
    const audio::model::SamplerNode* current = GetSampler(*this);
    if (index < 0 || current == nullptr || static_cast<std::size_t>(index) >= GetSampleSlotCount(*current) ||
        index == SourceSlotIndex()) {
      error = kCueOutOfBounds;
      continue;
    }
    const audio::model::SampleSlot* slot = GetSampleSlot(*current, index);
    if (slot == nullptr) {
      error = "SampleSlot does not exist";
      continue;
    }
    const audio::model::Sample* sample = GetSample(*slot);
    if (sample == nullptr) {
      error = "Sample does not exist";
      continue;
    }
    if (data::GetTypedValue<bool>(*sample, "Favorite")->Get() && !favourites) continue;
    CloseClipView(*this);
    ClearPad(index, &caller);
    if (lifetime.expired()) return CommandResponse{};
  }
  if (!error.empty()) return CommandResponse::InvalidCommand(error);
  return CommandResponse{};
}

CommandResponse SourceDeck::HandleSelectAllCues(const data::DataCommand&, const data::CallerID& caller) {
  CloseClipView(*this);
  const audio::model::SamplerNode* sampler = GetSampler(*this);
  if (sampler == nullptr) return CommandResponse::InvalidCommand(kNoSampler);
  std::vector<int> selection;
  const int pads = std::min(SourceSlotIndex(), static_cast<int>(GetSampleSlotCount(*sampler)));
  for (int pad = 0; pad < pads; ++pad) {
    const audio::model::SampleSlot* slot = GetSampleSlot(*sampler, pad);
    if (slot != nullptr && slot->GetChildCount("sample") != 0) selection.push_back(pad);
  }
  selectedCueIndices_->Set(std::move(selection), &caller);
  return CommandResponse{};
}

CommandResponse SourceDeck::HandleSwapCues(const data::DataCommand& command, const data::CallerID& caller) {
  const auto source = IntParameter(command, "source_cue_index");
  const auto target = IntParameter(command, "target_cue_index");
  if (!source || !target) {
    return CommandResponse::InvalidCommand(
        "Missing or invalid 'source_cue_index' and 'target_cue_index' parameters from the command");
  }
  const audio::model::SamplerNode* sampler = GetSampler(*this);
  if (sampler == nullptr) return CommandResponse::InvalidCommand(kNoSampler);
  const int s = *source;
  const int t = *target;
  if (s < 0 || t < 0 || s >= SourceSlotIndex() || t >= SourceSlotIndex()) {
    return CommandResponse::InvalidCommand("Parameter 'source_cue_index' or 'target_cue_index' is out of bounds");
  }
  if (GetSampleSlot(*sampler, s) == nullptr || GetSampleSlot(*sampler, t) == nullptr) {
    return CommandResponse::InvalidCommand("Could not get sample slots with given indices");
  }
  if (GetFactory() == nullptr) {
    return CommandResponse::InvalidCommand("This DataGroup does not have a data group factory set");
  }
  swapCueInProgress_->Set(true, &caller);
  auto [movedToTarget, movedToSource] = TakeSwappedSamples(s, t, &caller);
  const std::string error = SwapPadNodes(s, t, &caller);
  if (movedToSource != nullptr) {
    if (auto* slot = PadSlot(s)) slot->AddChildFromCaller(std::move(movedToSource), nullptr);
  }
  if (movedToTarget != nullptr) {
    if (auto* slot = PadSlot(t)) slot->AddChildFromCaller(std::move(movedToTarget), nullptr);
    SelectCue(t, &caller);
  }
  swapCueInProgress_->Set(false, &caller);
  if (!error.empty()) return CommandResponse::InvalidCommand(error);
  return CommandResponse{};
}

std::pair<std::unique_ptr<audio::model::Sample>, std::unique_ptr<audio::model::Sample>> SourceDeck::TakeSwappedSamples(
    int source, int target, const data::CallerID* caller) {
  const auto take = [&](int from, int to) -> std::unique_ptr<audio::model::Sample> {
    audio::model::SampleSlot* slot = PadSlot(from);
    audio::model::Sample* sample = slot != nullptr ? GetSample(*slot) : nullptr;
    std::unique_ptr<audio::model::Sample> copy = sample != nullptr ? CopySample(*sample, *GetFactory()) : nullptr;
    // Without a copy the sample stays where it is rather than being lost.
    if (copy == nullptr) return nullptr;
    const auto note = static_cast<unsigned short>(to);
    data::GetTypedValue<unsigned short>(*copy, "NominalNote")->Set(note, caller);
    data::GetTypedValue<audio::TriggerRange>(*copy, "TriggerNoteRange")->Set({note, note}, caller);
    DeselectCue(from, caller);
    slot->RemoveChild(sample, nullptr);
    return copy;
  };
  auto toTarget = take(source, target);
  auto toSource = take(target, source);
  return {std::move(toTarget), std::move(toSource)};
}

std::string SourceDeck::SwapPadNodes(int source, int target, const data::CallerID* caller) {
  std::string error;
  const std::vector<ChannelStrip*> strips = GetChannelStrips();
  if (source < static_cast<int>(strips.size()) && target < static_cast<int>(strips.size())) {
    std::unique_ptr<data::DataGroup> targetCopy = CopyGroup(*strips[target], *GetFactory());
    std::unique_ptr<data::DataGroup> sourceCopy = CopyGroup(*strips[source], *GetFactory());
    if (targetCopy != nullptr && sourceCopy != nullptr) {
      strips[source]->ReplaceContent(*targetCopy, caller);
      RestoreChannelStripSidechains(*strips[source]);
      strips[target]->ReplaceContent(*sourceCopy, caller);
      RestoreChannelStripSidechains(*strips[target]);
    }
  } else {
    error = "SourceDeck channelStrips not found at indexes: " + IndexPair(source, target);
  }
  auto* sourceControl = GetSamplePlaybackControlNode(*this, source);
  auto* targetControl = GetSamplePlaybackControlNode(*this, target);
  if (sourceControl == nullptr || targetControl == nullptr) {
    return "SourceDeck SamplePlaybackControlNode not found at indexes: " + IndexPair(source, target);
  }
  for (const char* name : {"PitchSemitoneOffset", "TimeStretchMultiplier"}) {
    const double sourceValue = Double(*sourceControl, name);
    SetDouble(*sourceControl, name, Double(*targetControl, name), caller);
    SetDouble(*targetControl, name, sourceValue, caller);
  }
  return error;
}

CommandResponse SourceDeck::HandleDuplicateCue(const data::DataCommand& command, const data::CallerID& caller) {
  const auto source = UnsignedParameter(command, "source_cue_index");
  const auto target = UnsignedParameter(command, "target_cue_index");
  if (!source || !target) {
    return CommandResponse::InvalidCommand(
        "Missing or invalid 'source_cue_index' and/or 'target_cue_index' parameters from the command");
  }
  const auto pad = [](std::uint32_t index) {
    return index > static_cast<std::uint32_t>(std::numeric_limits<int>::max()) ? -1 : static_cast<int>(index);
  };
  const PadResult result = DuplicateCue(pad(*source), pad(*target), &caller);
  if (result.sample == nullptr) return CommandResponse::InvalidCommand(result.error);
  return CommandResponse{};
}

CommandResponse SourceDeck::HandleAutoSetCues(const data::DataCommand&, const data::CallerID&) {
  if (GetSourceSample(*this) == nullptr) return CommandResponse::InvalidCommand("Cannot auto-set with no source song.");
  AutoSetCues(-1.0, -1.0);
  return CommandResponse{};
}

void SourceDeck::AutoSetCues(double position, double firstPadPosition) {
  if (GetSourceSample(*this) == nullptr) {
    VELMOR_LOG_ERROR(Model) << kNoSong;
    return;
  }
  data::ScopedAction action;
  if (data::ActionList* undo = UndoListOf(*this)) action.BeginUnlessAllowed(*undo, GetId(), kAutoSetTitle);
  const std::vector<int> pads = GetAutoSetPadIndices();
  if (pads.empty()) return;
  std::vector<int> kept = selectedCueIndices_->Get();
  const auto lifetime = GetLifetime();
  if (auto* controller = GetControllerInterface<SourceDeckControllerInterface>()) {
    controller->AutoSet(position);
    if (lifetime.expired()) return;
  }
  if (firstPadPosition >= 0.0) {
    SetPadSample(firstPadPosition, 0, nullptr, DefaultPadColor(), kEndless, true);
    if (lifetime.expired()) return;
  }
  std::erase_if(kept, [this](int pad) { return !HasPadSample(pad); });
  selectedCueIndices_->Set(std::move(kept), nullptr);
}

void SourceDeck::SetFirstPadSample(double position) {
  if (GetSourceSample(*this) == nullptr) {
    VELMOR_LOG_ERROR(Model) << kNoSong;
    return;
  }
  data::ScopedAction action;
  if (data::ActionList* undo = UndoListOf(*this)) action.BeginUnlessAllowed(*undo, GetId(), kAutoSetTitle);
  SetPadSample(position > 0.0 ? position : 0.0, 0, nullptr, DefaultPadColor(), kEndless, true);
}

CommandResponse SourceDeck::HandleChangeSlicerCueLength(const data::DataCommand& command, const data::CallerID&) {
  if (GetSourceSample(*this) == nullptr) return CommandResponse::InvalidCommand(kNoSong);
  if (!BEAT_DIVISIONS.contains(static_cast<std::int32_t>(slicerCueLength_->Get()))) {
    return CommandResponse::InvalidCommand("Could not find SlicerCueLength in BEAT_DIVISIONS");
  }
  const auto action = TextParameter(command, "action");
  if (!action) return CommandResponse::InvalidCommand("Missing 'action' parameter from the command");
  if (*action != "increment" && *action != "decrement") {
    return CommandResponse::InvalidCommand(
        "Invalid parameter value! You should pass in either 'increment' or 'decrement' for the 'action' parameter to "
        "change the slicer length");
  }
  if (auto* controller = GetControllerInterface<SourceDeckControllerInterface>()) {
    controller->ChangeSlicerCueLength(*action == "decrement");
  }
  return CommandResponse{};
}

CommandResponse SourceDeck::HandleShiftSlicerRegion(const data::DataCommand& command, const data::CallerID&) {
  if (slicerRegionEndPosition_->Get() == 0.0) return CommandResponse{};
  if (GetSourceSample(*this) == nullptr) return CommandResponse::InvalidCommand(kNoSong);
  const auto direction = TextParameter(command, "direction");
  if (!direction) return CommandResponse::InvalidCommand("Missing 'direction' parameter from the command");
  if (*direction != "forward" && *direction != "backward") {
    return CommandResponse::InvalidCommand(
        "Invalid parameter value! You should pass in either 'backward' or 'forward' for the 'direction' parameter to "
        "shift the slicer region");
  }
  if (auto* controller = GetControllerInterface<SourceDeckControllerInterface>()) {
    controller->ShiftSlicerRegion(*direction == "backward");
  }
  return CommandResponse{};
}

CommandResponse SourceDeck::HandleStartBeatgridEdit(const data::DataCommand& command, const data::CallerID& caller) {
  if (beatgridEditModeOn_->Get()) return CommandResponse::InvalidCommand("Beatgrid is already being edited.");
  std::string text = tempoMap_->Get();
  if (FlagParameter(command, "convert_tempo_map")) {
    if (const auto map = TempoMapFromString(text)) {
      const auto edited = analysis::MakeEditableTempoMap(*map);
      if (edited == nullptr) {
        VELMOR_LOG_WARNING(Model) << "Could not convert existing beatgrid for editing. Beatgrid has been cleared.";
      }
      text = TempoMapToString(edited.get());
    }
  }
  editModeTempoMap_->Set(std::move(text), &caller);
  beatgridEditModeOn_->Set(true, &caller);
  return CommandResponse{};
}

CommandResponse SourceDeck::HandleSaveBeatgridEdit(const data::DataCommand&, const data::CallerID& caller) {
  if (!beatgridEditModeOn_->Get()) return CommandResponse::InvalidCommand(kNotEdited);
  if (tapping_->Get()) return CommandResponse::InvalidCommand("Can not save beatgrid edit while tapping.");
  beatgridEditModeOn_->Set(false, &caller);
  tempoMap_->Set(editModeTempoMap_->Get(), &caller);
  editModeTempoMap_->Set(std::string(), &caller);
  analytics::SendEvent("Beatgrid", "Saved edited Beatgrid", "Success", analytics::kNoValue);
  if (auto* controller = GetControllerInterface<SourceDeckControllerInterface>()) {
    controller->SaveBeatgridEdit(TempoMapFromString(tempoMap_->Get()));
  }
  return CommandResponse{};
}

CommandResponse SourceDeck::HandleCancelBeatgridEdit(const data::DataCommand&, const data::CallerID& caller) {
  if (!beatgridEditModeOn_->Get()) return CommandResponse::InvalidCommand(kNotEdited);
  if (tapping_->Get()) return CommandResponse::InvalidCommand("Can not cancel beatgrid edit while tapping.");
  beatgridEditModeOn_->Set(false, &caller);
  const auto lifetime = GetLifetime();
  if (auto* controller = GetControllerInterface<SourceDeckControllerInterface>()) {
    controller->CancelBeatgridEdit();
    if (lifetime.expired()) return CommandResponse{};
  }
  editModeTempoMap_->Set(std::string(), &caller);
  return CommandResponse{};
}

CommandResponse SourceDeck::HandleStartTappingCommand(const data::DataCommand&, const data::CallerID& caller) {
  if (!beatgridEditModeOn_->Get()) return CommandResponse::InvalidCommand(kNotInEditMode);
  if (tapping_->Get()) return CommandResponse::InvalidCommand("Already Tapping.");
  tappingTempoMap_->Set(editModeTempoMap_->Get(), &caller);
  tapping_->Set(true, &caller);
  return CommandResponse{};
}

CommandResponse SourceDeck::HandleEndTappingCommand(const data::DataCommand&, const data::CallerID& caller) {
  if (!beatgridEditModeOn_->Get()) return CommandResponse::InvalidCommand(kNotInEditMode);
  if (!tapping_->Get()) return CommandResponse::InvalidCommand("Not currently tapping.");
  // Tapping ran with undo suspended; its result becomes one step of the edit.
  const data::ActionList::ScopedResume resume(FindProjectAncestor(*this) != nullptr ? UndoListOf(*this) : nullptr);
  tapping_->Set(false, &caller);
  editModeTempoMap_->Set(tappingTempoMap_->Get(), &caller);
  tappingTempoMap_->Set(std::string(), &caller);
  return CommandResponse{};
}

}  // namespace velmor::tidewheel::model
